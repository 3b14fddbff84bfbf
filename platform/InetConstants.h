// The numbers of platform/inet, in the shape of the Windows Internet functions (the values are WinInet's):
// access types, options, request flags, header modifiers and query levels. Apart from Inet.h so that the
// code the two implementations share can use them without the functions.
#pragma once

#include <cstdint>

namespace platform::inet {

// Access types of InternetOpen.
constexpr std::uint32_t INTERNET_OPEN_TYPE_PRECONFIG = 0; // proxy environment variables honoured
constexpr std::uint32_t INTERNET_OPEN_TYPE_DIRECT = 1;    // no proxy, environment ignored
constexpr std::uint32_t INTERNET_OPEN_TYPE_PROXY = 3;     // the named proxy

constexpr std::uint32_t INTERNET_SERVICE_HTTP = 3;
constexpr std::uint16_t INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr std::uint16_t INTERNET_DEFAULT_HTTPS_PORT = 443;

// Options (milliseconds for the time-outs).
constexpr std::uint32_t INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr std::uint32_t INTERNET_OPTION_SEND_TIMEOUT = 5;
constexpr std::uint32_t INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
constexpr std::uint32_t INTERNET_OPTION_DATA_SEND_TIMEOUT = 7;
constexpr std::uint32_t INTERNET_OPTION_DATA_RECEIVE_TIMEOUT = 8;
constexpr std::uint32_t INTERNET_OPTION_USERNAME = 28; // with a named proxy: the proxy's user name
constexpr std::uint32_t INTERNET_OPTION_PASSWORD = 29; // with a named proxy: the proxy's password
// Our own: a file of trusted certificate authorities (PEM) to verify servers with, in place of the
// system's store. Nothing in the program sets it; tests use it for a server of their own.
constexpr std::uint32_t INTERNET_OPTION_CA_FILE = 0x10001;

// Request flags.
constexpr std::uint32_t INTERNET_FLAG_RELOAD = 0x80000000;
constexpr std::uint32_t INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr std::uint32_t INTERNET_FLAG_SECURE = 0x00800000;
constexpr std::uint32_t INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
constexpr std::uint32_t INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP = 0x00008000; // not honoured: never followed
constexpr std::uint32_t INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS =
    0x00004000; // HTTP to HTTPS is followed anyway
constexpr std::uint32_t INTERNET_FLAG_IGNORE_CERT_DATE_INVALID = 0x00002000; // not honoured
constexpr std::uint32_t INTERNET_FLAG_IGNORE_CERT_CN_INVALID = 0x00001000;   // not honoured

// Modifiers of HttpAddRequestHeaders.
constexpr std::uint32_t HTTP_ADDREQ_FLAG_ADD_IF_NEW = 0x10000000;
constexpr std::uint32_t HTTP_ADDREQ_FLAG_ADD = 0x20000000;
constexpr std::uint32_t HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

// Query levels.
constexpr std::uint32_t HTTP_QUERY_CONTENT_TYPE = 1;
constexpr std::uint32_t HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr std::uint32_t HTTP_QUERY_DATE = 9;
constexpr std::uint32_t HTTP_QUERY_LAST_MODIFIED = 11;
constexpr std::uint32_t HTTP_QUERY_STATUS_CODE = 19;
constexpr std::uint32_t HTTP_QUERY_STATUS_TEXT = 20;
constexpr std::uint32_t HTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr std::uint32_t HTTP_QUERY_LOCATION = 33;
constexpr std::uint32_t HTTP_QUERY_ACCEPT_RANGES = 42;
constexpr std::uint32_t HTTP_QUERY_ETAG = 54;
constexpr std::uint32_t HTTP_QUERY_FLAG_NUMBER = 0x20000000;
constexpr std::uint32_t HTTP_QUERY_FLAG_SYSTEMTIME = 0x40000000;

} // namespace platform::inet
