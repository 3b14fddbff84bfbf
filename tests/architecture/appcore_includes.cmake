# Fails when a file of appcore/ reaches a header that is not the C++ standard library's or the project's own
# toolkit-free layers (appcore/, public/, platform/): no Qt, no Windows and no POSIX header, also not through
# a header of public/ or platform/ that appcore/ includes.
#   cmake -DROOT=<source folder> -P appcore_includes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P appcore_includes.cmake")
endif()

set(standard_headers
  algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes
  climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp csignal cstdarg
  cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution filesystem format
  forward_list fstream functional future initializer_list iomanip ios iosfwd iostream istream iterator latch
  limits list locale map memory memory_resource mutex new numbers numeric optional ostream queue random ranges
  ratio regex scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
  streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map
  unordered_set utility valarray variant vector version)

file(GLOB pending RELATIVE ${ROOT} ${ROOT}/appcore/*.h ${ROOT}/appcore/*.cpp)
if(NOT pending)
  message(FATAL_ERROR "no file below ${ROOT}/appcore")
endif()
set(seen "")
set(faults "")
while(pending)
  list(POP_FRONT pending file)
  if(file IN_LIST seen)
    continue()
  endif()
  list(APPEND seen ${file})
  if(NOT EXISTS ${ROOT}/${file})
    list(APPEND faults "${file}: no such file")
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      if(NOT CMAKE_MATCH_1 IN_LIST standard_headers)
        list(APPEND faults "${file}: <${CMAKE_MATCH_1}>")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*\"((appcore|public|platform)/[^\"/]+\\.h)\"")
      # A header of a layer appcore/ may use: what it includes counts as well.
      list(APPEND pending ${CMAKE_MATCH_1})
    elseif(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      list(APPEND faults "${file}: \"${CMAKE_MATCH_1}\"")
    else()
      list(APPEND faults "${file}: ${line}")
    endif()
  endforeach()
endwhile()

list(LENGTH seen count)
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "appcore/ reaches headers beyond the standard library and its layers:\n  ${text}")
endif()
message(STATUS "appcore/: ${count} files, every header reached is the standard library's or its layers'")
