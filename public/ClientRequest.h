// The request machinery of the download client over platform/inet: the session and connection for a URL,
// the request's header lines, the send with its attempts, the general request behind the request
// operations, and the read buffer. It reads the client's settings and writes the client's LastError; each
// request opens its own handles and closes them before it returns (the download closes the ones it asks for).
#pragma once

#include "platform/Inet.h"
#include "public/ClientSettings.h"
#include "public/DownloadFailure.h"
#include "public/HttpClientIntf.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Request flag words.
constexpr std::uint32_t HttpRequestFlags =
    platform::inet::INTERNET_FLAG_RELOAD | platform::inet::INTERNET_FLAG_NO_CACHE_WRITE; // 0x84000000
constexpr std::uint32_t HttpsRequestFlags =
    platform::inet::INTERNET_FLAG_NO_CACHE_WRITE | platform::inet::INTERNET_FLAG_SECURE |
    platform::inet::INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP |
    platform::inet::INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS |
    platform::inet::INTERNET_FLAG_IGNORE_CERT_DATE_INVALID |
    platform::inet::INTERNET_FLAG_IGNORE_CERT_CN_INVALID; // 0x0480F000; inet still verifies certificates

// The fixed User-Agent line every request carries.
extern const char* const RequestUserAgentLine;

// The client's URL parser (IHttpClient::ParseURL): the parts of URL within the client's buffer limits;
// false for a URL it refuses.
bool ParseURL(const std::string& URL, TURLParts& Parts);

// The caller's headers as "Name:Value" lines: names trimmed, blank names skipped. Read once, they can go
// with requests on other threads.
std::vector<std::string> CallerHeaderLines(IHttpHeaders* Headers);

// Adds the fixed header lines, a range and the caller's headers (CallerHeaderLines). The range, only when
// Ranged: the bytes From to Last, or without Last the bytes from From on (then only when From > 0). False at
// the first line the request refuses.
bool AddRequestHeaders(platform::inet::TRequest& Request, const std::vector<std::string>& CallerLines,
                       bool Ranged, std::uint64_t From, std::optional<std::uint64_t> Last = std::nullopt);
bool AddRequestHeaders(platform::inet::TRequest& Request, IHttpHeaders* Headers, bool Ranged,
                       std::uint64_t From);

// How _SendRequest ended.
struct TSendOutcome {
    enum TKind {
        Accepted,  // the server answered 200 or 206
        Refused,   // the server answered another status (Code, Reason)
        Failed,    // no answer, or no attempt (Code: the Internet error code, 0 when none was made)
        Cancelled, // the stop check ended the wait
    };
    TKind Kind = Failed;
    int Code = 0;
    std::string Reason;
};

// The download's failure when a send ended so (none for a stop): Refused for a refusal (its status and
// reason), Failed otherwise, with Text (the send's own text, or "" for the system's message) as its detail.
std::optional<TDownloadFailure> FailureOfSend(const TSendOutcome& Sent, TFailureKind Failed,
                                              TFailureKind Refused, const std::string& Text);

// The machinery over one client's settings and LastError, both of which must outlive it. It belongs to the
// thread of the client's call.
class TClientRequests {
public:
    TClientRequests(const TClientSettings& Settings, std::string& LastError);

    // Opens the session and the connection for an encoded URL and turns URL into the object path.
    bool _CreateInternetConnect(std::string& URL, platform::inet::HSession& Session,
                                platform::inet::HConnection& Connection, std::string& ErrorText,
                                bool& IsHttps);
    // Sends up to Attempts times; true once the server answers 200 or 206. Writes LastError on failures
    // (not on a stop, which ends the attempts), and tells how it ended in Outcome when given.
    bool _SendRequest(platform::inet::TRequest* Request, std::int32_t Attempts, IByteStream* Body,
                      TSendOutcome* Outcome = nullptr);
    // The general request; its failure text goes into Response (when given).
    bool _HttpRequest(const std::string& Verb, const std::string& URL, IHttpHeaders* Headers,
                      IHttpResponseHeaders* ResponseHeaders, IByteStream* Body, IByteStream* Response);
    // A read buffer of BufferSize bytes; false (ENOMEM, or EINVAL for a size of 0 or less) without one.
    bool _AllocateReadBuffer(std::unique_ptr<char[]>& Buffer, std::size_t& Size);

private:
    const TClientSettings& FSettings;
    std::string& FLastError;
};
