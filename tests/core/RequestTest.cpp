// The client's request operations against nginx and the fault server: what goes out, what comes back,
// and every failure text that can be reached here, each from a real cause.
#include "platform/FileSystem.h"
#include "platform/Inet.h"
#include "platform/LastError.h"
#include "public/ClientRequest.h"
#include "public/HttpClientImpl.h"
#include "tests/support/Environment.h"
#include "tests/support/FaultServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

using testsupport::TFaultServer;
using testsupport::TNginxServer;
using testsupport::TRecordedRequest;

namespace {

// The User-Agent line the client puts on its requests; the fixed-lines test compares the first
// four recorded requests against it.
const char* const FixedUserAgent =
    "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0) AppleWebKit/537.36 (KHTML, like "
    "Gecko) Chrome/30.0.1599.101 Safari/537.36";

// A caller's header list over a vector of name and value pairs. Names and Values index it with
// at(), so an index outside Count throws std::out_of_range. Add appends and keeps duplicates.
class THeaders : public IHttpHeaders {
public:
    explicit THeaders(std::vector<std::pair<std::string, std::string>> Items) : FItems(std::move(Items)) {}
    std::int32_t Count() override { return static_cast<std::int32_t>(FItems.size()); }
    std::string Names(std::int32_t Index) override {
        return FItems.at(static_cast<std::size_t>(Index)).first;
    }
    void Add(const std::string& Name, const std::string& Value) override { FItems.emplace_back(Name, Value); }
    std::string Values(std::int32_t Index) override {
        return FItems.at(static_cast<std::size_t>(Index)).second;
    }

private:
    std::vector<std::pair<std::string, std::string>> FItems;
};

// Claims one header but throws from Names, so the client fails while building its header lines.
// The raised-errors test expects "boom" behind the client's tag, and no request on the wire.
class TThrowingHeaders : public THeaders {
public:
    TThrowingHeaders() : THeaders({}) {}
    std::int32_t Count() override { return 1; }
    std::string Names(std::int32_t) override { throw std::runtime_error("boom"); }
};

// Records what the client hands back: the raw header block, the reserved argument, how often the
// block was set, and each last-modified value in order. The tests can therefore see the 0 that
// comes before the real date.
class TResponseHeaders : public IHttpResponseHeaders {
public:
    void SetRawHeaders(const std::string& Raw, std::int32_t Reserved) override {
        FRaw = Raw;
        FReserved = Reserved;
        ++FCalls;
    }
    void SetLastModified(TDateTime Value) override { FLastModified.push_back(Value); }
    std::string GetRawHeaders() override { return FRaw; }
    // Answers the newest recorded value, or 0 when none was set.
    TDateTime GetLastModified() override { return FLastModified.empty() ? 0 : FLastModified.back(); }

    std::string FRaw;
    // -1 until SetRawHeaders runs, so a test can tell "never set" from the 0 the client passes.
    std::int32_t FReserved = -1;
    int FCalls = 0;
    std::vector<TDateTime> FLastModified;
};

// A stream that fails as it is told to.
class TFailingStream : public TMemoryStream {
public:
    // When set, Write reports Done = 0 and false without touching the base stream. GetSize fails
    // before the base stream is asked.
    bool FailWrite = false;
    bool FailSize = false;
    bool Write(const void* Buffer, std::size_t Count, std::size_t& Done) override {
        if (FailWrite) {
            Done = 0;
            return false;
        }
        return TMemoryStream::Write(Buffer, Count, Done);
    }
    bool GetSize(std::int64_t& Size) override { return !FailSize && TMemoryStream::GetSize(Size); }
};

// The URL a proxy was asked for; Wine's WinInet names the default port in it (":80"), which says the same.
std::string ProxiedTarget(std::string Target) {
    const std::string::size_type Port = Target.find(":80/");
    if (testsupport::OverWinInet && Port != std::string::npos) {
        Target.erase(Port, 3);
    }
    return Target;
}

class RequestTest : public ::testing::Test {
protected:
    // The proxy variables are cleared so each test starts on a direct route whatever the host
    // sets. A fresh client per test keeps retry counts, timeouts, access types and LastError from
    // carrying over.
    void SetUp() override {
        for (const char* Name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy"}) {
            testsupport::SetEnvironment(Name, nullptr);
        }
        Client = std::make_shared<THttpClient>();
    }
    std::shared_ptr<THttpClient> Client;
};

} // namespace

TEST_F(RequestTest, HeadAndBinaryGetAgainstNginx) {
    TNginxServer Nginx;
    // 3 * 1024 * 1024 + 17 = 3145745 bytes, an odd count, so no power-of-two buffer divides it and
    // the last partial read is exercised.
    const std::string Body = testsupport::BinaryPattern(3 * 1024 * 1024 + 17, 3);
    const std::string File = Nginx.AddFile("Keltrima（山东）（完整安装包）.exe", Body);
    TDateTime Stamp;
    // Setting the file's write time fixes the Last-Modified that nginx sends, read back below as
    // "2023-06-15 10:20:30".
    ASSERT_TRUE(platform::EncodeDateTime({2023, 6, 0, 15, 10, 20, 30, 0}, Stamp));
    ASSERT_TRUE(platform::SetFileWriteTime(File, Stamp));
    const std::string Url = Nginx.BaseUrl() + "/Keltrima（山东）（完整安装包）.exe";

    EXPECT_TRUE(Client->Head(Url, nullptr));
    // A 404 fails even for HEAD, and LastError takes the form "[status]reason".
    EXPECT_FALSE(Client->Head(Nginx.BaseUrl() + "/missing.exe", nullptr));
    EXPECT_EQ(Client->GetLastError(), "[404]Not Found");

    TMemoryStream Stream;
    TResponseHeaders Received;
    ASSERT_TRUE(Client->GetToStream(Url, nullptr, &Received, &Stream)) << Stream.Data().substr(0, 200);
    EXPECT_TRUE(Stream.Data() == Body) << "byte-exact";
    EXPECT_EQ(Received.FCalls, 1);
    // The raw block is handed over once, with 0 as the reserved argument.
    EXPECT_EQ(Received.FReserved, 0);
    // rfind with position 0 is a prefix test: the block starts with the status line and ends with
    // the blank line that closes the headers.
    EXPECT_EQ(Received.FRaw.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(Received.FRaw.find("\r\nContent-Length: " + std::to_string(Body.size()) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(Received.FRaw.substr(Received.FRaw.size() - 4), "\r\n\r\n");
    // The last-modified setter runs twice, first with 0 and then with the parsed date, so
    // GetLastModified ends on the date.
    ASSERT_EQ(Received.FLastModified.size(), 2u) << "0 first, then the date";
    EXPECT_EQ(Received.FLastModified[0], 0);
    EXPECT_EQ(platform::FormatDateTimeIso(Received.FLastModified[1]), "2023-06-15 10:20:30");

    // Get decodes into a text and empties it first.
    std::string Text = "old";
    Nginx.AddFile("hello.txt", "你好, world\n");
    // Get clears the text before filling it, so "old" is gone and the UTF-8 body arrives as sent.
    EXPECT_TRUE(Client->Get(Nginx.BaseUrl() + "/hello.txt", nullptr, nullptr, Text));
    EXPECT_EQ(Text, "你好, world\n");
}

TEST_F(RequestTest, BodiesArriveByteExact) {
    // nginx stores a PUT body as a file; the fault server records a POST body.
    TNginxServer Nginx;
    // 2 * 1024 * 1024 + 5 = 2097157 bytes; the same body goes to nginx by PUT and to the fault
    // server by POST.
    const std::string Body = testsupport::BinaryPattern(2 * 1024 * 1024 + 5, 9);
    std::string Response;
    // nginx answers "201 Created": only 200 and 206 count as success, but the body has arrived whole.
    EXPECT_FALSE(Client->Request("PUT", Nginx.BaseUrl() + "/dav/up.bin", nullptr, nullptr, Body, Response));
    // The nginx error log is printed only when the check fails, to show why nginx answered
    // otherwise.
    EXPECT_EQ(Client->GetLastError(), "[201]Created") << Nginx.ErrorLog();
    EXPECT_TRUE(testsupport::ReadFile(Nginx.Root() + "/dav/up.bin") == Body);

    // The one configured response serves each of the four POSTs below.
    TFaultServer Server(R"({"responses": [{"body": "答复"}]})");
    EXPECT_TRUE(Client->Post(Server.BaseUrl() + "/p", nullptr, nullptr, Body, Response));
    EXPECT_EQ(Response, "答复");
    TMemoryStream Out;
    EXPECT_TRUE(Client->PostToStream(Server.BaseUrl() + "/p", nullptr, nullptr, "中文 text", &Out));
    EXPECT_EQ(Out.Data(), "答复");
    // A body stream is read from its current position.
    TMemoryStream Positioned(std::string("abcdef"));
    // Seek(2) skips "ab", so only "cdef" goes out, as the third recorded request shows.
    Positioned.Seek(2);
    EXPECT_TRUE(Client->PostStream(Server.BaseUrl() + "/p", nullptr, nullptr, &Positioned, Response));
    TMemoryStream Empty;
    TMemoryStream Out2;
    // An empty body stream still makes a POST, sent with Content-Length 0.
    EXPECT_TRUE(Client->PostStreamToStream(Server.BaseUrl() + "/p", nullptr, nullptr, &Empty, &Out2));

    // Only the fault server's requests are here, in arrival order: the 2 MiB Post, the text, the
    // positioned stream, then the empty one. The PUT went to nginx.
    const auto Requests = Server.Requests();
    ASSERT_EQ(Requests.size(), 4u);
    for (const TRecordedRequest& R : Requests) {
        EXPECT_EQ(R.Method, "POST");
    }
    EXPECT_TRUE(Requests[0].Body == Body);
    EXPECT_EQ(Requests[0].Header("Content-Length"), std::to_string(Body.size()));
    EXPECT_FALSE(Requests[0].HasHeader("Expect")) << "the body goes out without waiting";
    EXPECT_EQ(Requests[1].Body, "中文 text");
    EXPECT_EQ(Requests[2].Body, "cdef");
    EXPECT_EQ(Requests[3].Body, "");
    EXPECT_EQ(Requests[3].Header("Content-Length"), "0");
}

TEST_F(RequestTest, TheRequestLineAndHeaderLinesAreTheFixedOnes) {
    TFaultServer Server(R"({"responses": [{"body": "ok"}]})");
    const std::string Base = Server.BaseUrl();
    std::string Response;
    // The name is trimmed, and names that are empty or blank only are dropped. What happens to a
    // value's blanks depends on the backend, as Expected shows.
    THeaders Extra({{"  X-Trimmed \t", "  value keeps blanks "},
                    {"   ", "skipped"},
                    {"", "skipped too"},
                    {"X-Second", "2"}});
    // The path mixes an already escaped segment with raw UTF-8 and a space. The recorded target
    // keeps the escaped part and percent-encodes the rest, the space as %20, leaving the query as
    // given.
    EXPECT_TRUE(Client->Get(Base + "/a/%E4%B8%AD/中文 1.exe?x=1&y=2", &Extra, nullptr, Response));
    EXPECT_TRUE(Client->Head(Base, nullptr));
    EXPECT_TRUE(Client->Get(Base + "?q=1", nullptr, nullptr, Response));
    EXPECT_TRUE(Client->Post(Base + "/p", nullptr, nullptr, "x", Response));
    // A caller's Content-type line, meant to replace the client's application/octet-stream
    // default.
    THeaders Override({{std::string("Content-type"), std::string("text/plain")}});
    EXPECT_TRUE(Client->Get(Base + "/o", &Override, nullptr, Response));

    const auto R = Server.Requests();
    ASSERT_EQ(R.size(), 5u);
    EXPECT_EQ(R[0].Method, "GET");
    EXPECT_EQ(R[0].Target, "/a/%E4%B8%AD/%E4%B8%AD%E6%96%87%201.exe?x=1&y=2");
    EXPECT_EQ(R[1].Method, "HEAD");
    EXPECT_EQ(R[1].Target, "/") << "a URL of a host alone asks for /";
    EXPECT_EQ(R[2].Target, "/?q=1");
    EXPECT_EQ(R[3].Method, "POST");
    // Only the first four requests: the fifth overrode Content-type. No Range lines appear, since
    // none of these requests is ranged.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(R[i].Header("User-Agent"), FixedUserAgent) << i;
        EXPECT_EQ(R[i].Header("Content-type"), "application/octet-stream") << i;
        EXPECT_FALSE(R[i].HasHeader("Range")) << i;
        EXPECT_FALSE(R[i].HasHeader("Accept-Ranges")) << i;
    }
    std::vector<std::string> Own;
    // Keeps lines starting "X-" or carrying "skipped", so a dropped header that slipped through
    // would show up in Own.
    for (const std::string& Line : R[0].HeaderLines) {
        if (Line.rfind("X-", 0) == 0 || Line.find("skipped") != std::string::npos) {
            Own.push_back(Line);
        }
    }
    // WinInet writes each line anew as "Name: value", without the value's outer blanks.
    const std::vector<std::string> Expected =
        testsupport::OverWinInet ? std::vector<std::string>{"X-Trimmed: value keeps blanks", "X-Second: 2"}
                                 : std::vector<std::string>{"X-Trimmed:  value keeps blanks ", "X-Second:2"};
    // Without WinInet, name, colon and value go out untouched, so "X-Second:2" has no blank after
    // the colon.
    EXPECT_EQ(Own, Expected);
    EXPECT_EQ(R[4].Header("Content-type"), "text/plain") << "a caller's line of the same name replaces ours";
}

// Drives AddRequestHeaders directly over a fresh session per case. Range and Accept-Ranges lines
// appear only when Ranged is set and From is above 0. The 5000000000 case, beyond 32 bits, shows
// the offset is written in full.
TEST_F(RequestTest, RangeLinesOnlyWhenRangedFromAboveZero) {
    TFaultServer Server(R"({"responses": [{"body": "0123456789"}]})");
    struct TCase {
        bool Ranged;
        std::uint64_t From;
        const char* Range;
    } Cases[] = {{false, 0, nullptr},
                 {true, 0, nullptr},
                 {false, 500, nullptr},
                 {true, 500, "bytes=500-"},
                 {true, 5000000000ull, "bytes=5000000000-"}};
    for (const TCase& C : Cases) {
        namespace inet = platform::inet;
        inet::HSession S = inet::InternetOpen("t", inet::INTERNET_OPEN_TYPE_DIRECT, nullptr);
        inet::HConnection Conn = inet::InternetConnect(*S, "127.0.0.1", Server.Port(), "", "", 3);
        inet::HRequest Req = inet::HttpOpenRequest(*Conn, "GET", "/r", "HTTP/1.1", HttpRequestFlags);
        THeaders Caller({{std::string("Range"),
                          std::string("bytes=1-")}}); // the caller's own range line comes last and wins
        // The caller's list is passed only in the ranged case from 500. Its Range line, added
        // after the client's, is the one the server sees.
        ASSERT_TRUE(AddRequestHeaders(*Req, C.Ranged && C.From == 500 ? &Caller : nullptr, C.Ranged, C.From));
        ASSERT_TRUE(inet::HttpSendRequest(*Req, nullptr, 0));
        // back() is the request this case just sent.
        const TRecordedRequest Last = Server.Requests().back();
        if (C.Range) {
            EXPECT_EQ(Last.Header("Accept-Ranges"), "bytes");
            EXPECT_EQ(Last.Header("Range"), C.Ranged && C.From == 500 ? "bytes=1-" : C.Range);
        } else {
            EXPECT_FALSE(Last.HasHeader("Range")) << C.From;
            EXPECT_FALSE(Last.HasHeader("Accept-Ranges")) << C.From;
        }
    }
}

TEST_F(RequestTest, StatusRulesRetriesAndVerbs) {
    TFaultServer Server(R"({"routes": {
        "/404": [{"status": 404, "reason": "Nothing Like That", "body": "not here"}],
        "/206": [{"status": 206, "reason": "Partial Content", "body": "part"}],
        "/302": [{"status": 302, "reason": "Found", "content_length": 0}],
        "/moved": [{"redirect": "/206"}]}})");
    const std::string Base = Server.BaseUrl();
    std::string Response;

    // With three tries, a 404 is sent three times. Response gets "发送请求失败:" followed by the
    // LastError text.
    Client->SetRetryCount(3);
    EXPECT_FALSE(Client->Get(Base + "/404", nullptr, nullptr, Response));
    EXPECT_EQ(Client->GetLastError(), "[404]Nothing Like That");
    EXPECT_EQ(Response, "发送请求失败:[404]Nothing Like That");
    EXPECT_EQ(Server.Requests().size(), 3u) << "three attempts on the one request";

    Client->SetRetryCount(1);
    // A 206 counts as success, yet LastError still holds the earlier 404 text.
    EXPECT_TRUE(Client->Get(Base + "/206", nullptr, nullptr, Response));
    EXPECT_EQ(Response, "part");
    EXPECT_EQ(Client->GetLastError(), "[404]Nothing Like That") << "LastError is never cleared on success";

    // /302 carries no Location and is not followed, so it fails with its own status. /moved
    // redirects to /206 and ends with that route's body.
    EXPECT_FALSE(Client->Get(Base + "/302", nullptr, nullptr, Response)) << "a 3xx not followed is a failure";
    EXPECT_EQ(Client->GetLastError(), "[302]Found");
    EXPECT_TRUE(Client->Get(Base + "/moved", nullptr, nullptr, Response))
        << "a redirect with Location is followed";
    EXPECT_EQ(Response, "part");

    // HEAD in any letter case reads no body and succeeds on the status alone.
    EXPECT_TRUE(Client->Request("hEaD", Base + "/206", nullptr, nullptr, "", Response));
    EXPECT_EQ(Response, "");
    EXPECT_EQ(Server.Requests().back().Method, "hEaD");
}

TEST_F(RequestTest, FailureTextsBeforeAnyTraffic) {
    TFaultServer Server(R"({"responses": [{"body": "never"}]})");
    const std::string Url = Server.BaseUrl() + "/x";
    struct TCase {
        const char* Name;
        std::string Url;
        int AccessType;
        int RetryCount;
        std::string Expected;
    } Cases[] = {
        {"empty", "", atPreconfig, 1, "URL地址为空！"},
        {"unparsable", "not a url", atPreconfig, 1, "解析URL失败！"},
        {"ftp", "ftp://files.invalid/x", atPreconfig, 1, "URL类型不是HTTP/HTTPS！"},
        {"access type 3", Url, 3, 1, "打开一个Internet连接失败:请求的选项无效"},
    };
    // Each case fails before any connection. Its text replaces "stale" in Response and, through
    // GetToStream, the stream's old content.
    for (const TCase& C : Cases) {
        // The access type is cast from a plain int, so the case with 3 passes a value outside the
        // named types, and the session open fails.
        Client->SetAccessType(static_cast<THttpAccessType>(C.AccessType));
        Client->SetRetryCount(C.RetryCount);
        std::string Response = "stale";
        EXPECT_FALSE(Client->Get(C.Url, nullptr, nullptr, Response)) << C.Name;
        EXPECT_EQ(Response, C.Expected) << C.Name;
        TMemoryStream Stream(std::string("old content"));
        EXPECT_FALSE(Client->GetToStream(C.Url, nullptr, nullptr, &Stream));
        EXPECT_EQ(Stream.Data(), C.Expected) << "the stream is emptied before the text goes in";
    }
    // RetryCount 0: nothing is sent, and the text carries whatever LastError held.
    Client->SetAccessType(atDirect);
    Client->SetRetryCount(1);
    std::string Response;
    // Nothing listens on port 1, so this attempt leaves a 12029 connect failure in LastError. With
    // RetryCount 0 no attempt runs, and the response reuses that earlier text.
    EXPECT_FALSE(Client->Get("http://127.0.0.1:1/", nullptr, nullptr, Response));
    Client->SetRetryCount(0);
    EXPECT_FALSE(Client->Get(Url, nullptr, nullptr, Response));
    EXPECT_EQ(Response, "发送请求失败:[12029]无法连接到服务器");
    Client->SetRetryCount(-1);
    // A negative count likewise sends nothing. Over the whole test no request reaches the fault
    // server.
    EXPECT_FALSE(Client->Head(Url, nullptr));
    EXPECT_TRUE(Server.Requests().empty()) << "no request reached the server";
}

TEST_F(RequestTest, FailureTextsOfTheNetwork) {
    // /cut closes the connection after 1500 body bytes, /stall pauses 5000 ms after 700, and /late
    // waits 5000 ms before answering at all.
    TFaultServer Server(R"({"routes": {
        "/cut": [{"body": ")" +
                        std::string(4000, 'c') + R"(", "close_after": 1500}],
        "/stall": [{"body": ")" +
                        std::string(4000, 's') + R"(", "stall_after": 700, "stall_ms": 5000}],
        "/late": [{"stall_before_ms": 5000}]}})");
    const std::string Base = Server.BaseUrl();
    Client->SetAccessType(atDirect);
    std::string Response;

    // FreeLoopbackPort gives a port with nothing listening, so the connection is refused and the
    // code is 12029.
    EXPECT_FALSE(Client->Get("http://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + "/",
                             nullptr, nullptr, Response));
    EXPECT_EQ(Response, "发送请求失败:[12029]无法连接到服务器");
    EXPECT_EQ(Client->GetLastError(), "[12029]无法连接到服务器");

    // A .invalid name never resolves, which gives 12007.
    EXPECT_FALSE(Client->Get("http://no-such-host.invalid/x", nullptr, nullptr, Response));
    EXPECT_EQ(Response, "发送请求失败:[12007]无法解析服务器的名称或地址");

    EXPECT_FALSE(Client->Get(Base + "/cut", nullptr, nullptr, Response));
    // Bytes read before the failure stay in Response, and the failure text follows them: 1500 'c'
    // then the text.
    EXPECT_EQ(Response, std::string(1500, 'c') + "读取响应报文失败：与服务器的连接意外终止");

    // A 400 ms timeout cuts the 5000 ms stall. The bound of 3 s shows the wait ended well before
    // the stall would have.
    Client->SetTimeOut(400);
    auto Start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Client->Get(Base + "/stall", nullptr, nullptr, Response));
    EXPECT_EQ(Response, std::string(700, 's') + "读取响应报文失败：操作超时");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(), 3.0);

    Start = std::chrono::steady_clock::now();
    // The timeout also covers the wait for the status line, which leaves 12002 in LastError.
    EXPECT_FALSE(Client->Head(Base + "/late", nullptr));
    EXPECT_EQ(Client->GetLastError(), "[12002]操作超时");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count(), 3.0);
}

TEST_F(RequestTest, HttpsRefusesAnUntrustedServer) {
    testsupport::TTempDir Dir;
    std::string Cert, Key;
    testsupport::MakeSelfSignedCertificate(Dir, Cert, Key);
    TFaultServer Tls(R"({"responses": [{"body": "forged"}]})", Cert, Key);
    std::string Response;
    Client->SetAccessType(atDirect);
    // The self-signed certificate is not trusted, so the client fails with 12045. The server
    // records no request, since no HTTP follows a failed handshake.
    EXPECT_FALSE(Client->Get(Tls.BaseUrl() + "/setup.exe", nullptr, nullptr, Response));
    EXPECT_EQ(Response, "发送请求失败:[12045]证书颁发机构无效或不正确");
    EXPECT_TRUE(Tls.Requests().empty());
}

TEST_F(RequestTest, FailureTextsOfBuffersStreamsAndRaisedErrors) {
    TFaultServer Server(R"({"responses": [{"body": "payload"}]})");
    const std::string Url = Server.BaseUrl() + "/x";

    // A buffer size of 0 is refused before sending, with the system text for an invalid parameter;
    // the size is then restored so the later requests go out.
    Client->SetBufferSize(0);
    std::string Response;
    EXPECT_FALSE(Client->Get(Url, nullptr, nullptr, Response));
    EXPECT_EQ(Response, "创建缓冲区失败:" + platform::SysErrorMessage(platform::ERROR_INVALID_PARAMETER));
    Client->SetBufferSize(131072);

    TFailingStream Out;
    Out.FailWrite = true;
    EXPECT_FALSE(Client->GetToStream(Url, nullptr, nullptr, &Out));
    // The failing stream refuses the body and the failure text alike, so it stays empty.
    EXPECT_EQ(Out.Data(), "") << "the stream refuses the text as well";

    // A body stream that cannot tell its size is an assertion failure, caught and tagged.
    TFailingStream Body;
    Body.FailSize = true;
    TMemoryStream Result;
    EXPECT_FALSE(Client->PostStreamToStream(Url, nullptr, nullptr, &Body, &Result));
    // rfind with position 0 tests the prefix: the client's tag, then the assertion text.
    EXPECT_EQ(Result.Data().rfind("[THttpClient._HttpRequest]Assertion failure (", 0), 0u) << Result.Data();

    TThrowingHeaders Bad;
    EXPECT_FALSE(Client->Get(Url, &Bad, nullptr, Response));
    EXPECT_EQ(Response, "[THttpClient._HttpRequest]boom");
    // The request with the bad header list never went out; the others did.
    EXPECT_EQ(Server.Requests().size(), 2u);
}

TEST_F(RequestTest, StreamWriteFailureText) {
    // A stream that takes the text but not the body shows the write failure text.
    class TRefusesBody : public TMemoryStream {
    public:
        bool Write(const void* Buffer, std::size_t Count, std::size_t& Done) override {
            // Refuses exactly the body "payload" and accepts any other write, such as the failure
            // text.
            if (std::string(static_cast<const char*>(Buffer), Count) == "payload") {
                Done = 0;
                return false;
            }
            return TMemoryStream::Write(Buffer, Count, Done);
        }
    };
    TFaultServer Server(R"({"responses": [{"body": "payload"}]})");
    TRefusesBody Out;
    EXPECT_FALSE(Client->GetToStream(Server.BaseUrl(), nullptr, nullptr, &Out));
    EXPECT_EQ(Out.Data().rfind("将响应报文写入流失败：", 0), 0u) << Out.Data();
}

TEST_F(RequestTest, ProxyAccessTypesThroughTheClient) {
    TNginxServer Nginx;
    Nginx.AddFile("f.txt", "origin");
    // A proxy of its own: WinInet keeps the credentials a proxy accepted for the whole process.
    TFaultServer Proxy(R"({"responses": [{"body": "via proxy"}]})", "", "",
                       testsupport::LoopbackHostOfItsOwn());
    std::string Response;
    // atDirect ignores http_proxy, so the origin answers.
    testsupport::SetEnvironment("http_proxy", Proxy.BaseUrl().c_str());
    Client->SetAccessType(atDirect);
    EXPECT_TRUE(Client->Get(Nginx.BaseUrl() + "/f.txt", nullptr, nullptr, Response));
    EXPECT_EQ(Response, "origin");
    // The preconfigured type takes the proxy environment variables; WinInet takes the system's settings.
    if (!testsupport::OverWinInet) {
        Client->SetAccessType(atPreconfig);
        EXPECT_TRUE(Client->Get(Nginx.BaseUrl() + "/f.txt", nullptr, nullptr, Response));
        EXPECT_EQ(Response, "via proxy");
    }
    testsupport::SetEnvironment("http_proxy", nullptr);

    // With atProxy and an explicit host and port, the request for a .invalid host goes to the
    // fault server, which answers in the origin's place.
    Client->SetAccessType(atProxy);
    Client->SetProxy(Proxy.Host() + ":" + std::to_string(Proxy.Port()));
    Client->SetProxyUser("pu");
    Client->SetProxyPassword("pp");
    EXPECT_TRUE(Client->Get("http://mirror.invalid/f.txt", nullptr, nullptr, Response));
    EXPECT_EQ(Response, "via proxy");
    const auto R = Proxy.Requests();
    ASSERT_FALSE(R.empty());
    // The count differs by backend, one request over WinInet and two otherwise; back() is the last
    // in either case.
    EXPECT_EQ(R.size(), testsupport::OverWinInet ? 1u : 2u);
    // A proxied request names the absolute URL; ProxiedTarget removes WinInet's ":80".
    EXPECT_EQ(ProxiedTarget(R.back().Target), "http://mirror.invalid/f.txt");
    // Nobody asked: neither the proxy nor the server behind it sees the credentials.
    EXPECT_FALSE(R.back().HasHeader("Proxy-Authorization"));
    EXPECT_FALSE(R.back().HasHeader("Authorization"));
}

// The proxy's credentials answer the proxy's challenge; without a user in the URL they are the
// connection's as well, and answer a challenge of the server behind the proxy.
TEST_F(RequestTest, ProxyCredentialsAnswerChallengesOnly) {
    // Each route answers first with a challenge, 407 from the proxy or 401 from the server, then
    // with its body.
    TFaultServer Proxy(R"({"routes": {
        "/p.txt": [{"status": 407, "reason": "Proxy Authentication Required",
                    "headers": [["Proxy-Authenticate", "Basic realm=\"proxy\""]]}, {"body": "proxy let us in"}],
        "/s.txt": [{"status": 401, "reason": "Unauthorized",
                    "headers": [["WWW-Authenticate", "Basic realm=\"server\""]]}, {"body": "server let us in"}]}})",
                       "", "", testsupport::LoopbackHostOfItsOwn()); // a proxy and a server name of its own
    Client->SetAccessType(atProxy);
    Client->SetProxy(Proxy.Host() + ":" + std::to_string(Proxy.Port()));
    Client->SetProxyUser("pu");
    Client->SetProxyPassword("pp");
    std::string Response;
    EXPECT_TRUE(Client->Get("http://credentials.mirror.invalid/p.txt", nullptr, nullptr, Response));
    EXPECT_EQ(Response, "proxy let us in");
    EXPECT_TRUE(Client->Get("http://credentials.mirror.invalid/s.txt", nullptr, nullptr, Response));
    EXPECT_EQ(Response, "server let us in");
    const auto R = Proxy.Requests();
    // Four requests: each route once without credentials, then again after its challenge.
    ASSERT_EQ(R.size(), 4u);
    EXPECT_FALSE(R[0].HasHeader("Proxy-Authorization"));
    // Only the retry after the 407 carries Proxy-Authorization.
    EXPECT_EQ(R[1].Header("Proxy-Authorization"), "Basic cHU6cHA=");
    EXPECT_FALSE(R[2].HasHeader("Authorization"));
    // The retry after the 401 carries the same credentials as Authorization, since the URL names
    // no user.
    EXPECT_EQ(R[3].Header("Authorization"), "Basic cHU6cHA=");
    for (const auto& Request : R) {
        // Every target is an absolute URL under the same host, so all four went through the proxy.
        EXPECT_EQ(ProxiedTarget(Request.Target).rfind("http://credentials.mirror.invalid/", 0), 0u)
            << Request.Target;
    }
}
