// The number and date queries of platform/inet, read from the text query of either implementation.
#include "platform/HttpText.h"
#include "platform/Inet.h"
#include "platform/InetCommon.h"
#include "platform/LastError.h"

namespace platform::inet {

bool HttpQueryInfoNumber(TRequest& Request, std::uint32_t InfoLevel, std::uint64_t& Value) {
    std::string Text;
    if (!HttpQueryInfo(Request, InfoLevel & ~HTTP_QUERY_FLAG_NUMBER, Text)) {
        return false;
    }
    // A Content-Length may repeat its one value ("42, 42"); a send refuses one that does not.
    const bool Read = (InfoLevel & 0xFFFF) == HTTP_QUERY_CONTENT_LENGTH
                          ? http::ParseContentLength(Text, Value)
                          : http::ParseLength(Text, Value);
    return Read ? true : common::Fail(ERROR_HTTP_INVALID_HEADER);
}

bool HttpQueryInfoSystemTime(TRequest& Request, std::uint32_t InfoLevel, TSystemTime& Value) {
    std::string Text;
    if (!HttpQueryInfo(Request, InfoLevel & ~HTTP_QUERY_FLAG_SYSTEMTIME, Text)) {
        return false;
    }
    return ParseHttpDate(Text, Value) ? true : common::Fail(ERROR_HTTP_INVALID_HEADER);
}

} // namespace platform::inet
