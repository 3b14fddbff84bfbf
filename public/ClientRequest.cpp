/*
 * Builds, sends and reads the client's HTTP requests over platform::inet. _HttpRequest walks the
 * whole path. It empties the response stream, then calls _CreateInternetConnect for a session and
 * connection and the object path. It opens the request, adds headers through AddRequestHeaders and
 * sends with _SendRequest's attempt loop. It copies the response headers when asked, then reads
 * the body in chunks of BufferSize bytes. FLastError is shared with the client and written by the
 * send. Failure text ends up in the response stream after any body, and every handle is released
 * before returning.
 */
#include "public/ClientRequest.h"

#include "public/ClientText.h"
#include "public/DownloadFailure.h"

#include "platform/LastError.h"
#include "platform/Text.h"
#include "platform/UrlCrack.h"

#include <new>
#include <stdexcept>

namespace inet = platform::inet;

const char* const RequestUserAgentLine =
    "User-Agent:Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0) AppleWebKit/537.36 "
    "(KHTML, like Gecko) Chrome/30.0.1599.101 Safari/537.36";

namespace {

const char* const ContentTypeLine = "Content-type:application/octet-stream";
// ADD|REPLACE makes a line replace a header of the same name instead of adding a second one, so
// caller lines, added last, win over the fixed ones.
constexpr std::uint32_t AddAndReplace = inet::HTTP_ADDREQ_FLAG_ADD | inet::HTTP_ADDREQ_FLAG_REPLACE;

// Throws instead of aborting, so _HttpRequest's catch turns it into failure text.
[[noreturn]] void AssertionFailure(const char* File, int Line) {
    throw std::runtime_error("Assertion failure (" + std::string(File) + ", line " + std::to_string(Line) +
                             ")");
}

// Appends a text to a response stream (a failure text after whatever body arrived).
void AppendText(IByteStream* Stream, const std::string& Text) {
    if (!Stream || Text.empty()) {
        return;
    }
    std::size_t Done = 0;
    // The write's result is not checked: the failure text is appended only when the stream takes
    // it.
    Stream->Write(Text.data(), Text.size(), Done);
}

} // namespace

std::vector<std::string> CallerHeaderLines(IHttpHeaders* Headers) {
    std::vector<std::string> Lines;
    if (Headers) {
        const std::int32_t Count = Headers->Count();
        for (std::int32_t i = 0; i < Count; ++i) {
            // Only the name is trimmed; the value goes out as given.
            const std::string Name = platform::TrimBlanksAndControls(Headers->Names(i));
            if (!Name.empty()) {
                Lines.push_back(Name + ":" + Headers->Values(i));
            }
        }
    }
    return Lines;
}

bool AddRequestHeaders(inet::TRequest& Request, const std::vector<std::string>& CallerLines, bool Ranged,
                       std::uint64_t From, std::optional<std::uint64_t> Last) {
    if (!inet::HttpAddRequestHeaders(Request, RequestUserAgentLine, AddAndReplace) ||
        !inet::HttpAddRequestHeaders(Request, ContentTypeLine, AddAndReplace)) {
        return false;
    }
    // No Range header when From is 0 and Last is absent, so a whole-file request carries none.
    // From=1048576 with Last=2097151 gives "Range:bytes=1048576-2097151"; From=500 without Last
    // gives "Range:bytes=500-".
    if (Ranged && (From > 0 || Last)) {
        const std::string Range =
            "Range:bytes=" + std::to_string(From) + "-" + (Last ? std::to_string(*Last) : std::string());
        if (!inet::HttpAddRequestHeaders(Request, "Accept-Ranges:bytes", AddAndReplace) ||
            !inet::HttpAddRequestHeaders(Request, Range, AddAndReplace)) {
            return false;
        }
    }
    for (const std::string& Line : CallerLines) {
        if (!inet::HttpAddRequestHeaders(Request, Line, AddAndReplace)) {
            return false;
        }
    }
    return true;
}

bool AddRequestHeaders(inet::TRequest& Request, IHttpHeaders* Headers, bool Ranged, std::uint64_t From) {
    // Last takes its default of none, so the range is open-ended.
    return AddRequestHeaders(Request, CallerHeaderLines(Headers), Ranged, From);
}

std::optional<TDownloadFailure> FailureOfSend(const TSendOutcome& Sent, TFailureKind Failed,
                                              TFailureKind Refused, const std::string& Text) {
    // A stop yields no failure, and a refusal carries the server's status and reason. Every other
    // kind, Failed included, takes the caller's Failed kind and Text.
    switch (Sent.Kind) {
    case TSendOutcome::Cancelled:
        return std::nullopt;
    case TSendOutcome::Refused:
        return TDownloadFailure{Refused, Sent.Code, Sent.Reason};
    default:
        return TDownloadFailure{Failed, Sent.Code, Text};
    }
}

bool ParseURL(const std::string& URL, TURLParts& Parts) {
    // Cleared first, so Parts is empty whenever parsing fails.
    Parts = TURLParts();
    platform::TUrlComponents C;
    // Buffer capacities in characters, the terminating zero included.
    platform::TUrlCapacities Capacities;
    Capacities.Scheme = 32;
    Capacities.HostName = 256;
    Capacities.UserName = 128;
    Capacities.Password = 128;
    Capacities.UrlPath = 2055;
    Capacities.ExtraInfo = 2048;
    if (!platform::CrackUrl(URL, C, Capacities)) {
        return false;
    }
    Parts.Scheme = C.Scheme;
    Parts.SchemeName = C.SchemeName;
    Parts.HostName = C.HostName;
    Parts.Port = C.Port;
    Parts.UserName = C.UserName;
    Parts.Password = C.Password;
    Parts.UrlPath = C.UrlPath;
    Parts.ExtraInfo = C.ExtraInfo;
    return true;
}

TClientRequests::TClientRequests(const TClientSettings& Settings, std::string& LastError)
    : FSettings(Settings), FLastError(LastError) {}

bool TClientRequests::_CreateInternetConnect(std::string& URL, inet::HSession& Session,
                                             inet::HConnection& Connection, std::string& ErrorText,
                                             bool& IsHttps) {
    // The outputs are reset first, so each failure path leaves them empty and IsHttps false.
    Session.reset();
    Connection.reset();
    ErrorText.clear();
    IsHttps = false;
    try {
        if (URL.empty()) {
            ErrorText = "URL地址为空！";
            return false;
        }
        TURLParts Parts;
        if (!ParseURL(URL, Parts)) {
            ErrorText = "解析URL失败！";
            return false;
        }
        if (Parts.Scheme != platform::INTERNET_SCHEME_HTTP &&
            Parts.Scheme != platform::INTERNET_SCHEME_HTTPS) {
            ErrorText = "URL类型不是HTTP/HTTPS！";
            return false;
        }
        // The scheme name is compared without regard to case.
        IsHttps = platform::SameText(Parts.SchemeName, "https");
        std::string UserName = Parts.UserName;
        std::string Password = Parts.Password;

        switch (FSettings.AccessType) {
        case atDirect:
            Session = inet::InternetOpen(FSettings.Agent, inet::INTERNET_OPEN_TYPE_DIRECT, nullptr);
            break;
        case atPreconfig:
            Session = inet::InternetOpen(FSettings.Agent, inet::INTERNET_OPEN_TYPE_PRECONFIG, nullptr);
            break;
        case atProxy:
            Session =
                inet::InternetOpen(FSettings.Agent, inet::INTERNET_OPEN_TYPE_PROXY, FSettings.Proxy.c_str());
            // Proxy credentials also fill in the URL's user name or password when the URL has
            // none; the URL's own credentials take precedence.
            if (Session) {
                if (!FSettings.ProxyUser.empty()) {
                    inet::InternetSetOption(*Session, inet::INTERNET_OPTION_USERNAME, FSettings.ProxyUser);
                    if (UserName.empty()) {
                        UserName = FSettings.ProxyUser;
                    }
                }
                if (!FSettings.ProxyPassword.empty()) {
                    inet::InternetSetOption(*Session, inet::INTERNET_OPTION_PASSWORD,
                                            FSettings.ProxyPassword);
                    if (Password.empty()) {
                        Password = FSettings.ProxyPassword;
                    }
                }
            }
            break;
        default:
            // An access type of no meaning opens nothing; the last error says why.
            platform::SetLastError(platform::ERROR_INTERNET_INVALID_OPTION);
            break;
        }
        if (!Session) {
            ErrorText = "打开一个Internet连接失败:" + SystemErrorText();
            return false;
        }
        // The stop check is attached to the session, so waits on it can end early; _SendRequest
        // sees that as ERROR_INTERNET_OPERATION_CANCELLED.
        inet::InternetSetStopCheck(*Session, FSettings.StopCheck);
        // A TimeOut of 0 leaves inet's own timeouts; any other value is applied to all four send
        // and receive waits.
        if (FSettings.TimeOut != 0) {
            const std::uint32_t T = static_cast<std::uint32_t>(FSettings.TimeOut);
            inet::InternetSetOption(*Session, inet::INTERNET_OPTION_SEND_TIMEOUT, T);
            inet::InternetSetOption(*Session, inet::INTERNET_OPTION_RECEIVE_TIMEOUT, T);
            inet::InternetSetOption(*Session, inet::INTERNET_OPTION_DATA_SEND_TIMEOUT, T);
            inet::InternetSetOption(*Session, inet::INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, T);
        }
        Connection = inet::InternetConnect(*Session, Parts.HostName, Parts.Port, UserName, Password,
                                           inet::INTERNET_SERVICE_HTTP);
        if (!Connection) {
            // The code is read before SystemErrorText runs, and the session is closed, so the
            // caller gets neither handle.
            const int Code = platform::GetLastError();
            ErrorText = "打开HTTP连接失败:[" + std::to_string(Code) + "]" + SystemErrorText();
            Session.reset();
            return false;
        }
        // URL becomes the object path plus the extra info, with "/" standing in for an empty path.
        URL = (Parts.UrlPath.empty() ? std::string("/") : Parts.UrlPath) + Parts.ExtraInfo;
        return true;
    } catch (const std::exception& E) {
        Connection.reset();
        Session.reset();
        ErrorText = std::string("[THttpClient._CreateInternetConnect]") + E.what();
        return false;
    }
}

bool TClientRequests::_SendRequest(inet::TRequest* Request, std::int32_t Attempts, IByteStream* Body,
                                   TSendOutcome* Outcome) {
    TSendOutcome Ended;
    std::string BodyBytes;
    // The body is read whole once, so every attempt resends the same bytes. A failed size query
    // throws, a short read keeps what arrived and a failed read sends no body.
    if (Body) {
        std::int64_t Size = 0;
        if (!Body->GetSize(Size)) {
            AssertionFailure(__FILE__, __LINE__);
        }
        if (Size > 0) {
            BodyBytes.resize(static_cast<std::size_t>(Size));
            std::size_t Done = 0;
            if (!Body->Read(BodyBytes.data(), BodyBytes.size(), Done)) {
                Done = 0;
            }
            BodyBytes.resize(Done);
        }
    }
    bool Result = false;
    while (Request && Attempts > 0) {
        // No retry that ignores an unknown certificate authority: an untrusted server stays refused.
        if (!inet::HttpSendRequest(*Request, BodyBytes.empty() ? nullptr : BodyBytes.data(),
                                   BodyBytes.size())) {
            const int Code = platform::GetLastError();
            // A stop ends the loop without touching FLastError.
            if (Code == platform::ERROR_INTERNET_OPERATION_CANCELLED) {
                Ended = {TSendOutcome::Cancelled, Code, ""};
                break; // stopped: no further attempt, and no failure text
            }
            Ended = {TSendOutcome::Failed, Code, ""};
            FLastError = "[" + std::to_string(Code) + "]" + SystemErrorText(Code);
            // Each failed attempt uses one up, and with the default RetryCount of 1 there is
            // exactly one send. When the attempts run out, Ended holds the last outcome.
            --Attempts;
            continue;
        }
        std::uint64_t Status = 0;
        if (!inet::HttpQueryInfoNumber(*Request, inet::HTTP_QUERY_STATUS_CODE | inet::HTTP_QUERY_FLAG_NUMBER,
                                       Status)) {
            Ended = {TSendOutcome::Failed, platform::GetLastError(), ""};
            --Attempts;
            continue;
        }
        // Only 200 and 206 count as success. Any other status, such as 404, is Refused and is sent
        // again while attempts remain.
        if (Status == 200 || Status == 206) {
            Ended = {TSendOutcome::Accepted, static_cast<int>(Status), ""};
            Result = true;
            --Attempts;
            break;
        }
        std::string Reason;
        if (inet::HttpQueryInfo(*Request, inet::HTTP_QUERY_STATUS_TEXT, Reason)) {
            // The status text replaces FLastError, or it is cleared so an older message does not
            // linger.
            FLastError = StatusText(static_cast<int>(Status), Reason);
        } else {
            FLastError.clear();
        }
        Ended = {TSendOutcome::Refused, static_cast<int>(Status), Reason};
        --Attempts;
    }
    // With a null Request or Attempts <= 0 no send happens, and Outcome keeps the default Failed
    // with code 0.
    if (Outcome) {
        *Outcome = Ended;
    }
    return Result;
}

bool TClientRequests::_HttpRequest(const std::string& Verb, const std::string& URL, IHttpHeaders* Headers,
                                   IHttpResponseHeaders* ResponseHeaders, IByteStream* Body,
                                   IByteStream* Response) {
    bool Result = false;
    std::string FailureText;
    std::string Raised;
    bool WasRaised = false;
    inet::HSession Session;
    inet::HConnection Connection;
    inet::HRequest Request;
    std::unique_ptr<char[]> Buffer;
    // The request itself; every return goes on to the finish below.
    auto Steps = [&] {
        if (Response) {
            // The stream is emptied so it ends up holding only this request's body and failure
            // text.
            Response->SetSize(0);
            Response->Seek(0);
        }
        const std::int32_t Attempts = FSettings.RetryCount;
        // Non-ASCII runs are percent-encoded before parsing, and ASCII passes through unchanged.
        std::string ObjectName = EncodeURL(URL);
        bool IsHttps = false;
        if (!_CreateInternetConnect(ObjectName, Session, Connection, FailureText, IsHttps)) {
            return; // to the finish, with the failure text set
        }
        Request = inet::HttpOpenRequest(*Connection, Verb, ObjectName, "HTTP/1.1",
                                        IsHttps ? HttpsRequestFlags : HttpRequestFlags);
        // Ranged is false: the general request never sends a Range header.
        if (!Request || !AddRequestHeaders(*Request, Headers, false, 0)) {
            FailureText = "组织请求头失败！";
            return;
        }
        if (!_SendRequest(Request.get(), Attempts, Body)) {
            FailureText = "发送请求失败:" + FLastError;
            return;
        }
        if (ResponseHeaders) {
            std::string Raw;
            if (!inet::HttpQueryInfo(*Request, inet::HTTP_QUERY_RAW_HEADERS_CRLF, Raw)) {
                FailureText = "获取响应头失败:" + SystemErrorText();
                return;
            }
            ResponseHeaders->SetRawHeaders(Raw, 0);
            // Last-Modified is reset to 0 first, so a missing or unconvertible date reports 0.
            ResponseHeaders->SetLastModified(0);
            platform::TSystemTime Time;
            TDateTime LastModified = 0;
            if (inet::HttpQueryInfoSystemTime(
                    *Request, inet::HTTP_QUERY_LAST_MODIFIED | inet::HTTP_QUERY_FLAG_SYSTEMTIME, Time) &&
                platform::EncodeDateTime(Time, LastModified)) {
                ResponseHeaders->SetLastModified(LastModified);
            }
        }
        // HEAD has no body, so success ends once the headers are read.
        if (platform::SameText(Verb, "HEAD")) {
            Result = true;
            return;
        }
        std::size_t Size = 0;
        if (!_AllocateReadBuffer(Buffer, Size)) {
            FailureText = "创建缓冲区失败:" + SystemErrorText();
            return;
        }
        for (;;) {
            std::size_t Count = 0;
            if (!inet::InternetReadFile(*Request, Buffer.get(), Size, Count)) {
                FailureText = "读取响应报文失败：" + SystemErrorText();
                break;
            }
            // A successful read of 0 bytes marks the end of the body.
            if (Count == 0) {
                Result = true;
                break;
            }
            if (Response) {
                std::size_t Done = 0;
                // A short write counts as a failure, as does a refused one.
                if (!Response->Write(Buffer.get(), Count, Done) || Done != Count) {
                    FailureText = "将响应报文写入流失败：" + SystemErrorText();
                    break;
                }
            }
        }
    };
    try {
        Steps();
    } catch (const std::exception& E) {
        Raised = E.what();
        WasRaised = true;
        Result = false;
    }
    // Finish: buffer, request, connection, session; then the texts.
    Buffer.reset();
    Request.reset();
    Connection.reset();
    Session.reset();
    // The failure text follows any body bytes that were already written, so a failed Response can
    // hold part of a body and then the text.
    AppendText(Response, FailureText);
    if (WasRaised) {
        AppendText(Response, "[THttpClient._HttpRequest]" + Raised);
    }
    return Result;
}

bool TClientRequests::_AllocateReadBuffer(std::unique_ptr<char[]>& Buffer, std::size_t& Size) {
    Buffer.reset();
    // A BufferSize of 0 or below maps to 0 and is refused; the default is 131072.
    Size = FSettings.BufferSize > 0 ? static_cast<std::size_t>(FSettings.BufferSize) : 0;
    if (Size == 0) {
        platform::SetLastError(platform::ERROR_INVALID_PARAMETER);
        return false;
    }
    // nothrow new turns an allocation failure into a last error instead of an exception.
    Buffer.reset(new (std::nothrow) char[Size]);
    if (!Buffer) {
        platform::SetLastError(platform::ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}
