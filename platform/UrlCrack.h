// The URL cracker in place of InternetCrackUrlA: splits "scheme://user:password@host:port/path?query#frag"
// into its eight parts without decoding or escaping anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Scheme codes of the Internet functions.
constexpr int INTERNET_SCHEME_UNKNOWN = -1;
constexpr int INTERNET_SCHEME_FTP = 1;
constexpr int INTERNET_SCHEME_GOPHER = 2;
constexpr int INTERNET_SCHEME_HTTP = 3;
constexpr int INTERNET_SCHEME_HTTPS = 4;
constexpr int INTERNET_SCHEME_FILE = 5;
constexpr int INTERNET_SCHEME_NEWS = 6;

// Capacities of the caller's buffers in characters, the terminating zero included: a part that does not
// fit makes the crack fail.
struct TUrlCapacities {
    std::size_t Scheme = 32;
    std::size_t HostName = 256;
    std::size_t UserName = 128;
    std::size_t Password = 128;
    std::size_t UrlPath = 2055;
    std::size_t ExtraInfo = 2048;
};

struct TUrlComponents {
    int Scheme = 0;
    std::string SchemeName;
    std::string HostName;
    std::uint16_t Port = 0; // the scheme's default port when the URL names none
    std::string UserName;
    std::string Password;
    std::string UrlPath;   // from the first "/" after the host up to "?" or "#"; empty when none
    std::string ExtraInfo; // from the first "?" or "#" on
};

// False (ERROR_INTERNET_INVALID_URL or ERROR_INTERNET_UNRECOGNIZED_SCHEME as the last error) for a text
// that is not an absolute "scheme://" URL, a bad port, blanks or control characters in the host, or a
// part longer than its capacity; Parts is then left empty.
bool CrackUrl(const std::string& Url, TUrlComponents& Parts, const TUrlCapacities& Capacities = {});

} // namespace platform
