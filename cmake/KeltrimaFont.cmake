# The font the program brings: a subset of Noto Sans CJK SC (Debian's fonts-noto-cjk, OFL), cut when the
# program is built by tools/fontsubset (fonttools) to the characters of the program's own texts, that is
# every string literal of its sources and every text of its layouts. The cut fails when the font has no glyph
# for a character of those texts. Both front ends carry it: the Qt windows as a Qt resource (chrome/), the
# Win32 windows in the executable's resources (winui/).
# Its lines get the height that the windows' fixed text boxes were laid out for (0.937 em above the baseline
# and 0.236 em below, 1.17 em in all, where the whole font has 1.45 em): without it a two-line text of the
# failure prompt no longer fits its box. The glyphs themselves are the font's own.
include_guard(GLOBAL)

set(KELTRIMA_EMBEDDED_FONT_FAMILY "Keltrima Text" CACHE INTERNAL "the family name of the font the program brings")
find_program(KELTRIMA_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH DOC "python3 with Debian's fonttools")
find_file(KELTRIMA_CJK_SOURCE_FONT NotoSansCJK-Regular.ttc PATHS /usr/share/fonts/opentype/noto
          NO_CMAKE_FIND_ROOT_PATH DOC "the CJK font the subset is cut from")
execute_process(COMMAND ${KELTRIMA_FONT_PYTHON} -c "import fontTools" RESULT_VARIABLE keltrima_fonttools_missing
                OUTPUT_QUIET ERROR_QUIET)
if(NOT KELTRIMA_CJK_SOURCE_FONT OR keltrima_fonttools_missing)
  message(FATAL_ERROR "The embedded font needs fonts-noto-cjk and python3-fonttools (scripts/install-deps.sh)")
endif()

# keltrima_cut_font(<font file> <source>...): the command that cuts the subset into <font file> (an .otf), with
# the list of its characters beside it (<font file>.chars.txt), covering the texts of the sources given (C++
# sources and Qt Designer layouts).
function(keltrima_cut_font font)
  get_filename_component(name ${font} NAME)
  string(REGEX REPLACE "\\.otf$" ".chars.txt" chars ${font})
  add_custom_command(OUTPUT ${font} ${chars}
                     COMMAND ${KELTRIMA_FONT_PYTHON} ${PROJECT_SOURCE_DIR}/tools/fontsubset/subset_font.py
                             --font ${KELTRIMA_CJK_SOURCE_FONT} --face "Noto Sans CJK SC"
                             --family ${KELTRIMA_EMBEDDED_FONT_FAMILY} --output ${font}
                             --list ${chars} --line 0.937 0.236 ${ARGN}
                     DEPENDS ${PROJECT_SOURCE_DIR}/tools/fontsubset/subset_font.py
                             ${PROJECT_SOURCE_DIR}/tools/fontsubset/program_texts.py ${ARGN}
                     COMMENT "Cutting the embedded font ${name} to the program's texts"
                     VERBATIM)
endfunction()
