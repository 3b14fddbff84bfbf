// platform/inet against real servers on loopback: pull-mode reads, time-outs, redirects, TLS checks,
// access types and the header and status queries.
#include "platform/Inet.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "tests/support/Environment.h"
#include "tests/support/FaultServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/Platform.h"
#include "tests/support/UnansweredPort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#ifndef _WIN32
#include <unistd.h>
#endif

using namespace platform;
using namespace platform::inet;
using testsupport::OverWinInet;
using testsupport::ReplaceAll;
using testsupport::SetEnvironment;
using testsupport::TFaultServer;
using testsupport::TNginxServer;

namespace {

#ifdef _WIN32
// Converts the page counts read from /proc/self/statm into KiB; the Windows build takes 4 KiB
// pages as a fixed value, while the POSIX build asks the system once during static initialisation.
constexpr long PageKiB = 4;
#else
// For example, a 4096-byte page gives 4 and a 16384-byte page gives 16. The value is computed
// before any test runs.
const long PageKiB = ::sysconf(_SC_PAGESIZE) / 1024;
#endif

// Each test starts and ends with no proxy variables set. TearDown repeats SetUp, so the variables
// that AccessTypesDecideAboutTheProxy sets cannot reach the next test.
class InetTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* Name :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
            // Passing nullptr removes the variable; the proxy test relies on the same call to drop
            // no_proxy halfway through.
            SetEnvironment(Name, nullptr);
        }
    }
    void TearDown() override { SetUp(); }
};

// Members are destroyed in the reverse of their declaration order: the request first, then the
// connection, then the session that both depend on.
struct TOpen {
    HSession Session;
    HConnection Connection;
    HRequest Request;
};

// Builds the three handles without sending anything and without checking any of them, so
// connection failures show up only at the send. A TimeOut of 0 keeps the defaults. Session options
// that must be in place before connecting (the CA file, the connect time-out, the stop check) are
// set by callers after Open returns; those callers then build the connection and request again on
// the same session.
TOpen Open(unsigned short Port, const std::string& Verb, const std::string& Path, std::uint32_t Flags = 0,
           std::uint32_t Access = INTERNET_OPEN_TYPE_DIRECT, const char* Proxy = nullptr,
           std::uint32_t TimeOut = 0, const std::string& Host = "127.0.0.1") {
    TOpen O;
    O.Session = InternetOpen("inet-test", Access, Proxy);
    if (TimeOut != 0) {
        for (std::uint32_t Option :
             {INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT,
              INTERNET_OPTION_DATA_SEND_TIMEOUT, INTERNET_OPTION_DATA_RECEIVE_TIMEOUT}) {
            // One value covers all four send and receive options. The connect time-out is not
            // among them, so AnUnansweredConnectionEndsAtTheConnectTimeOut sets it on its own.
            InternetSetOption(*O.Session, Option, TimeOut);
        }
    }
    O.Connection = InternetConnect(*O.Session, Host, Port, "", "", INTERNET_SERVICE_HTTP);
    O.Request = HttpOpenRequest(*O.Connection, Verb, Path, "HTTP/1.1", Flags);
    return O;
}

// If the query fails, EXPECT_TRUE records the failure and S stays 0, so the caller's comparison
// against 200 fails as well rather than aborting the test.
std::uint64_t Status(TRequest& R) {
    std::uint64_t S = 0;
    EXPECT_TRUE(HttpQueryInfoNumber(R, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, S));
    return S;
}

// Reads until a read fails or hands out 0 bytes. Both cases end the loop without a report, so a
// cut or timed-out body shows up only as a shorter string. The 100000-pass cap bounds a read that
// never ends: with 128 KiB chunks that is about 12.2 GiB.
std::string ReadAll(TRequest& R, std::size_t Chunk = 131072) {
    std::string Body, Buffer(Chunk, '\0');
    for (int i = 0; i < 100000; ++i) {
        std::size_t N = 0;
        if (!InternetReadFile(R, Buffer.data(), Buffer.size(), N) || N == 0) {
            break;
        }
        // Only the first N bytes are appended, because the reused buffer still holds older bytes
        // beyond them.
        Body.append(Buffer, 0, N);
    }
    return Body;
}

// Under Wine too: the Windows program is a Linux process.
long ResidentKiB() {
    // statm begins with the total program size and the resident set size, both counted in pages.
    // If the file cannot be opened or parsed, the result is 0.
    FILE* F = std::fopen("/proc/self/statm", "r");
    long Pages = 0, Resident = 0;
    if (F) {
        if (std::fscanf(F, "%ld %ld", &Pages, &Resident) != 2) {
            Resident = 0;
        }
        std::fclose(F);
    }
    // For example, 5000 resident pages of 4 KiB each give 20000 KiB.
    return Resident * PageKiB;
}

// Uses the steady clock, so a change to the wall clock cannot distort the time-out measurements.
double SecondsSince(std::chrono::steady_clock::time_point T) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - T).count();
}

} // namespace

// Proves that reading streams the body: a 96 MiB download must never raise the resident size by 16
// MiB or more above the baseline taken before the send. A client that buffered the body would
// exceed that limit about six times over.
TEST_F(InetTest, ReadsNeverHoldTheWholeBody) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: the resident size says nothing here";
#endif
    TNginxServer Nginx;
    // 96 << 20 is 100663296 bytes, which is exactly 768 reads of 128 KiB.
    const std::size_t Size = 96u << 20;
    {
        // The generated string is freed at the end of this scope. The copy used for comparison is
        // read back from nginx's root and is resident before Before is taken, so it does not count
        // toward Peak.
        const std::string Body = testsupport::BinaryPattern(Size, 7);
        Nginx.AddFile("big.bin", Body);
    }
    const std::string Body = testsupport::ReadFile(Nginx.Root() + "/big.bin");
    TOpen O = Open(Nginx.Port(), "GET", "/big.bin");
    const long Before = ResidentKiB();
    ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0)) << GetLastError();
    EXPECT_EQ(Status(*O.Request), 200u);
    std::string Buffer(131072, '\0');
    std::size_t Offset = 0, N = 0;
    long Peak = 0;
    bool Same = true;
    // The 10000-pass cap is far above the 768 reads the body needs. It only bounds a read that
    // never ends.
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(InternetReadFile(*O.Request, Buffer.data(), Buffer.size(), N));
        if (N == 0) {
            break;
        }
        // Every read except the one that reaches the end must fill the whole 128 KiB buffer; only
        // the final piece may be shorter.
        if (Offset + N < Size) {
            EXPECT_EQ(N, Buffer.size()) << "a read fills the caller's whole chunk";
        }
        // Once Same is false it stays false. Bytes beyond the file's size count as a mismatch.
        Same = Same && Offset + N <= Size && Body.compare(Offset, N, Buffer, 0, N) == 0;
        Offset += N;
        // The pause comes on the second pass, after the transfer is already flowing. A client that
        // kept draining the socket into memory would grow during the pause.
        if (i == 1) {
            // The caller dawdles: nginx must wait, not fill our memory.
            testsupport::Pause(300);
        }
        // The peak is sampled after every read and relative to Before, so the 128 KiB buffer and
        // the request's own state are included.
        Peak = std::max(Peak, ResidentKiB() - Before);
    }
    EXPECT_EQ(Offset, Size);
    EXPECT_TRUE(Same) << "byte-exact";
    EXPECT_LT(Peak, 16 * 1024) << "KiB held by the request at its peak";
}

TEST_F(InetTest, ARefusedConnectionFailsTheSend) {
    // Nothing listens on this port. InternetConnect inside Open is not checked, and the refusal is
    // reported by the send.
    const unsigned short Port = testsupport::FreeLoopbackPort();
    TOpen O = Open(Port, "GET", "/");
    EXPECT_FALSE(HttpSendRequest(*O.Request, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
    std::uint64_t S = 0;
    // With no response received there is no status, so the query must fail.
    EXPECT_FALSE(HttpQueryInfoNumber(*O.Request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, S));
}

TEST_F(InetTest, AStallBeforeTheHeadersHitsTheTimeOut) {
    // The server waits 4 s before its headers, while all time-outs are 300 ms. The 3 s bound is
    // below the stall, so waiting out the server would fail the test.
    TFaultServer Server(R"({"responses": [{"stall_before_ms": 4000, "body": "late"}]})");
    TOpen O = Open(Server.Port(), "GET", "/", 0, INTERNET_OPEN_TYPE_DIRECT, nullptr, 300);
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_FALSE(HttpSendRequest(*O.Request, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
    EXPECT_LT(SecondsSince(Start), 3.0);
}

TEST_F(InetTest, AReadThatHitsTheTimeOutReturnsItsBytesAndFailsNext) {
    // The JSON is built by concatenation: 5000 'a' bytes in the body, with a 4 s stall after the
    // first 1000.
    TFaultServer Server(R"({"responses": [{"body": ")" + std::string(5000, 'a') +
                        R"(", "stall_after": 1000, "stall_ms": 4000}]})");
    TOpen O = Open(Server.Port(), "GET", "/", 0, INTERNET_OPEN_TYPE_DIRECT, nullptr, 300);
    ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0));
    std::string Buffer(65536, '\0');
    std::size_t N = 0;
    const auto Start = std::chrono::steady_clock::now();
    // The read returns the 1000 bytes that arrived before the silence, even though its 64 KiB
    // buffer is not full; the time-out is reported only by the next read.
    ASSERT_TRUE(InternetReadFile(*O.Request, Buffer.data(), Buffer.size(), N));
    EXPECT_EQ(N, 1000u);
    EXPECT_FALSE(InternetReadFile(*O.Request, Buffer.data(), Buffer.size(), N));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
    // A failed read hands out no bytes.
    EXPECT_EQ(N, 0u);
    EXPECT_LT(SecondsSince(Start), 3.0);
}

TEST_F(InetTest, ASlowTrickleIsNotATimeOut) {
    // 20 pieces 100 ms apart, two seconds in all, with a one-second idle time-out: every piece resets the
    // deadline. Each gap is a tenth of the time-out: a busy machine delaying the server makes no silence.
    TFaultServer Server(R"({"responses": [{"body": ")" + std::string(200, 'b') +
                        R"(", "trickle": {"bytes": 10, "delay_ms": 100}}]})");
    // The 1000 ms value goes to all four time-out options, yet the whole transfer takes about two
    // seconds. Success shows that the limit is per silence, not per response.
    TOpen O = Open(Server.Port(), "GET", "/", 0, INTERNET_OPEN_TYPE_DIRECT, nullptr, 1000);
    ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0));
    // Because ReadAll stops quietly on failure, a time-out would show here as fewer than 200
    // bytes.
    EXPECT_EQ(ReadAll(*O.Request), std::string(200, 'b'));
}

// How each body's end is told, and what a cut does to it. A Content-Length frames the body: a cut fails the
// read after the bytes that came. Over libcurl the last chunk frames a chunked body just as well; WinInet
// decodes the chunks itself and ends a cut chunked body like a whole one, so its end is not checked there. A
// body that only the closing connection ends is never checked: whole or cut, it ends alike.
TEST_F(InetTest, TheEndOfABodyIsCheckedWhereItCanBe) {
    // The 300000-byte body is served from a file whose path replaces "@" in each case's answer.
    testsupport::TTempDir Files;
    const std::string Body = testsupport::BinaryPattern(300000, 9);
    const std::string File = Files.Write("body", Body);
    const bool Chunks = !OverWinInet;
    // A cut chunked body fails its next read except over WinInet, where a cut counts as an
    // ordinary end (0).
    const int ChunkCut = Chunks ? ERROR_INTERNET_CONNECTION_ABORTED : 0;
    struct TCase {
        const char* Name;
        std::string Answer;  // "@" stands for the body file
        std::size_t Arrives; // the bytes handed out
        bool Checked;        // HttpBodyEndIsChecked
        int Error;           // of the read after them; 0 for an ordinary end
    };
    // Cut points are byte counts of the body. The case names place 131072 between two chunks and
    // 150000 inside one.
    const TCase Cases[] = {
        {"a Content-Length, whole", R"({"body_file": "@"})", 300000, true, 0},
        {"a Content-Length, cut", R"({"body_file": "@", "close_after": 120000})", 120000, true,
         ERROR_INTERNET_CONNECTION_ABORTED},
        {"chunked, whole", R"({"body_file": "@", "chunked": true})", 300000, Chunks, 0},
        {"chunked, cut inside a chunk", R"({"body_file": "@", "chunked": true, "close_after": 150000})",
         150000, Chunks, ChunkCut},
        {"chunked, cut between two chunks", R"({"body_file": "@", "chunked": true, "close_after": 131072})",
         131072, Chunks, ChunkCut},
        {"ended by the connection, whole", R"({"body_file": "@", "content_length": "omit"})", 300000, false,
         0},
        {"ended by the connection, cut",
         R"({"body_file": "@", "content_length": "omit", "close_after": 120000})", 120000, false, 0},
    };
    for (const TCase& C : Cases) {
        // Failures inside the loop carry the case's name.
        SCOPED_TRACE(C.Name);
        // Each case gets a new server whose responses list holds the single answer.
        TFaultServer Server(R"({"responses": [)" + ReplaceAll(C.Answer, "@", File) + "]}");
        TOpen O = Open(Server.Port(), "GET", "/");
        ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0)) << GetLastError();
        // Whether the end is checked is already known after the send, before any byte of the body
        // is read.
        EXPECT_EQ(HttpBodyEndIsChecked(*O.Request), C.Checked);
        std::string Got, Buffer(65536, '\0');
        int Error = 0;
        // Unlike ReadAll, this loop keeps the error of a failed read, so a cut can be told from an
        // ordinary end. Error stays 0 only if no read fails.
        for (;;) {
            std::size_t N = 0;
            if (!InternetReadFile(*O.Request, Buffer.data(), Buffer.size(), N)) {
                Error = GetLastError();
                break;
            }
            if (N == 0) {
                break;
            }
            Got.append(Buffer, 0, N);
        }
        EXPECT_EQ(Error, C.Error);
        EXPECT_EQ(Got.size(), C.Arrives);
        // The bytes that arrived must equal the same-length prefix of the file.
        EXPECT_TRUE(Got == Body.substr(0, C.Arrives)) << "byte-exact";
    }
    // Without a Content-Length, a GET answer would be ended by the connection and left unchecked;
    // a HEAD answer has no body, so it counts as checked.
    TFaultServer Server(R"({"responses": [{"body": "x", "content_length": "omit"}]})");
    TOpen Head = Open(Server.Port(), "HEAD", "/");
    ASSERT_TRUE(HttpSendRequest(*Head.Request, nullptr, 0));
    EXPECT_TRUE(HttpBodyEndIsChecked(*Head.Request)) << "no body, nothing to cut";
}

// A Content-Length given more than once must give one length (RFC 9110, 8.6): lengths that differ, in one
// line or in two, frame nothing, and the response is refused before any of its bytes count. WinInet alone
// would take the first number.
TEST_F(InetTest, AResponseWhoseLengthsDisagreeIsRefused) {
    // Sent is whether the send succeeds, and Length is the Content-Length the query must return
    // after a successful send.
    struct TCase {
        const char* Name;
        const char* Verb;
        std::string Lines; // the Content-Length header lines, as JSON
        bool Sent;
        std::uint64_t Length; // when sent
    };
    // The body is always the ten bytes "0123456789", and content_length "omit" leaves only the
    // listed lines to frame it. A client that took the first of "5, 10" would hand out just
    // "01234".
    const TCase Cases[] = {
        {"two lengths in one line", "GET", R"([["Content-Length", "5, 10"]])", false, 0},
        {"two lines that differ", "GET", R"([["Content-Length", "10"], ["Content-Length", "5"]])", false, 0},
        {"no number", "GET", R"([["Content-Length", "ten"]])", false, 0},
        {"two lengths in the HEAD's line", "HEAD", R"([["Content-Length", "10, 5"]])", false, 0},
        {"one length given twice in a line", "GET", R"([["Content-Length", "10, 10"]])", true, 10},
        {"one length in two lines", "GET", R"([["Content-Length", "10"], ["Content-Length", "10"]])", true,
         10},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TFaultServer Server(R"({"responses": [{"body": "0123456789", "content_length": "omit", "headers": )" +
                            C.Lines + "}]}");
        TOpen O = Open(Server.Port(), C.Verb, "/");
        // ASSERT_EQ ends the whole test at the first case whose outcome differs.
        ASSERT_EQ(HttpSendRequest(*O.Request, nullptr, 0), C.Sent);
        if (!C.Sent) {
            EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_SERVER_RESPONSE);
            continue;
        }
        std::uint64_t Length = 0;
        EXPECT_TRUE(
            HttpQueryInfoNumber(*O.Request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, Length));
        EXPECT_EQ(Length, C.Length);
        // An accepted length of 10 must still hand out the whole body.
        EXPECT_EQ(ReadAll(*O.Request), "0123456789");
    }
}

// An IPv6 address goes into the Host line in brackets (RFC 9112, 3.2; nginx answers "Host: ::1:8080"
// with 400), and the file arrives byte-exact.
TEST_F(InetTest, AnIpv6AddressIsAHostInBrackets) {
    if (!testsupport::HasIpv6Loopback()) {
        GTEST_SKIP() << "this machine has no IPv6 loopback address (::1)";
    }
    TNginxServer Nginx(true);
    // At 3000000 bytes, ReadAll needs about 23 reads of 128 KiB.
    const std::string Body = testsupport::BinaryPattern(3000000, 6);
    Nginx.AddFile("f.bin", Body);
    // The host is given bare as "::1"; the brackets must come from the client.
    TOpen O = Open(Nginx.Port(), "GET", "/f.bin", 0, INTERNET_OPEN_TYPE_DIRECT, nullptr, 0, "::1");
    ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0)) << GetLastError();
    // On a failure, nginx's error log is printed, so a 400 caused by the Host line shows its
    // reason.
    EXPECT_EQ(Status(*O.Request), 200u) << Nginx.ErrorLog();
    EXPECT_TRUE(ReadAll(*O.Request) == Body) << "byte-exact";

    // A plain fault server bound to ::1 (no certificate or key) records the request's headers for
    // the Host check below.
    TFaultServer Server(R"({"responses": [{"body": "x"}]})", "", "", "::1");
    TOpen Head = Open(Server.Port(), "HEAD", "/", 0, INTERNET_OPEN_TYPE_DIRECT, nullptr, 0, "::1");
    ASSERT_TRUE(HttpSendRequest(*Head.Request, nullptr, 0)) << GetLastError();
    ASSERT_EQ(Server.Requests().size(), 1u);
    // For example, port 8080 must give "[::1]:8080".
    EXPECT_EQ(Server.Requests()[0].Header("Host"), "[::1]:" + std::to_string(Server.Port()));
}

// While the connection is being made only the connect time-out counts; the receive time-out starts once it
// is made. A server that drops every connection attempt is given up after the connect time-out alone, on
// either side of the receive time-out. (The client's own is 60 s; shorter ones here, measured.)
TEST_F(InetTest, AnUnansweredConnectionEndsAtTheConnectTimeOut) {
    testsupport::TUnansweredPort Silent;
    for (const std::uint32_t Connect : {1000u, 2500u}) {
        // The pairs are 1000/2500 ms and 2500/1000 ms. If the receive time-out governed
        // connecting, the first case would end near 2.5 s and the second near 1 s, and both would
        // miss their bounds.
        const std::uint32_t Idle = 3500 - Connect; // 2500 ms, then 1000 ms
        TOpen O = Open(Silent.Port(), "GET", "/", 0, INTERNET_OPEN_TYPE_DIRECT, nullptr, Idle);
        // The connect time-out is a session option set after Open, so the connection and request
        // are built again on that session.
        InternetSetOption(*O.Session, INTERNET_OPTION_CONNECT_TIMEOUT, Connect);
        O.Connection = InternetConnect(*O.Session, "127.0.0.1", Silent.Port(), "", "", INTERNET_SERVICE_HTTP);
        O.Request = HttpOpenRequest(*O.Connection, "GET", "/", "HTTP/1.1", 0);
        const auto Start = std::chrono::steady_clock::now();
        EXPECT_FALSE(HttpSendRequest(*O.Request, nullptr, 0));
        const double Seconds = SecondsSince(Start);
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
        std::printf("connect time-out %u ms, receive time-out %u ms: gave up after %.0f ms\n", Connect, Idle,
                    Seconds * 1000);
        // The window is from 0.1 s before the connect time-out to 0.9 s after it: 0.9 to 1.9 s for
        // 1000 ms.
        EXPECT_GE(Seconds, Connect / 1000.0 - 0.1);
        EXPECT_LT(Seconds, Connect / 1000.0 + 0.9);
    }
}

TEST_F(InetTest, RedirectsAreFollowedUnlessTheFlagSaysNo) {
    TFaultServer Other(R"({"responses": [{"body": "elsewhere"}]})");
    // Paths outside routes get the responses list. The route /dir/rel answers with a relative
    // location, and /far answers with a 303 to the other server.
    TFaultServer Server(R"({"routes": {"/a": [{"redirect": "/b"}], "/b": [{"body": "final",
        "headers": [["X-Final", "yes"]]}], "/dir/rel": [{"redirect": "b?q=1"}],
        "/far": [{"status": 303, "redirect": ")" +
                        Other.BaseUrl() + R"(/there?x=1"}]}, "responses": [{"body": "other path"}]})");
    {
        // A relative location and one on another server (a POST answered with 303 goes on as a GET).
        TOpen O = Open(Server.Port(), "GET", "/dir/rel");
        ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0));
        // "b?q=1" resolves against /dir/rel to /dir/b?q=1. That path has no route, so its answer
        // is "other path".
        EXPECT_EQ(ReadAll(*O.Request), "other path");
        ASSERT_EQ(Server.Requests().size(), 2u);
        EXPECT_EQ(Server.Requests()[1].Target, "/dir/b?q=1");
        // The POST carries the 4-byte body "form", which must not follow the 303.
        TOpen Far = Open(Server.Port(), "POST", "/far");
        ASSERT_TRUE(HttpSendRequest(*Far.Request, "form", 4)) << GetLastError();
        EXPECT_EQ(Status(*Far.Request), 200u);
        EXPECT_EQ(ReadAll(*Far.Request), "elsewhere");
        // The other server must see exactly one request: a GET with the redirect's own path and
        // query and an empty body.
        ASSERT_EQ(Other.Requests().size(), 1u);
        EXPECT_EQ(Other.Requests()[0].Method, "GET");
        EXPECT_EQ(Other.Requests()[0].Target, "/there?x=1");
        EXPECT_EQ(Other.Requests()[0].Body, "");
    }
    {
        TOpen O = Open(Server.Port(), "GET", "/a");
        ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0));
        EXPECT_EQ(Status(*O.Request), 200u);
        std::string Raw;
        ASSERT_TRUE(HttpQueryInfo(*O.Request, HTTP_QUERY_RAW_HEADERS_CRLF, Raw));
        // rfind with position 0 checks for a prefix: the raw headers must begin with the final
        // status line.
        EXPECT_EQ(Raw.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << Raw;
        EXPECT_NE(Raw.find("X-Final: yes\r\n"), std::string::npos);
        // The 302 seen in the last block must not appear in the raw headers, because only the
        // final response's headers remain.
        EXPECT_EQ(Raw.find("302"), std::string::npos) << "only the final response's headers";
        // Raw headers end with the blank line, so the last four characters are CR LF CR LF.
        EXPECT_EQ(Raw.substr(Raw.size() - 4), "\r\n\r\n");
        EXPECT_EQ(ReadAll(*O.Request), "final");
    }
    {
        // With automatic redirects turned off, the 302 itself becomes the result, and its Location
        // can be queried.
        TOpen O = Open(Server.Port(), "GET", "/a", INTERNET_FLAG_NO_AUTO_REDIRECT);
        ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0));
        EXPECT_EQ(Status(*O.Request), 302u);
        std::string Location;
        EXPECT_TRUE(HttpQueryInfo(*O.Request, HTTP_QUERY_LOCATION, Location));
        EXPECT_EQ(Location, "/b");
    }
}

TEST_F(InetTest, HttpsVerifiesTheCertificateAndRefusesARedirectToHttp) {
    testsupport::TTempDir Dir;
    std::string Cert, Key;
    // Writes a self-signed certificate and its key into Dir; the TLS server below is started with
    // them.
    testsupport::MakeSelfSignedCertificate(Dir, Cert, Key);
    TFaultServer Plain(R"({"responses": [{"body": "plain"}]})");
    // The route /down redirects to the plain server, and /up redirects to /ok. /ok has no route,
    // so it answers "secure".
    TFaultServer Tls(R"({"routes": {"/down": [{"redirect": ")" + Plain.BaseUrl() +
                         R"(/x"}], "/up": [{"redirect": "/ok"}]}, "responses": [{"body": "secure"}]})",
                     Cert, Key);
    {
        // An authority nobody trusts.
        TOpen O = Open(Tls.Port(), "GET", "/ok",
                       INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_CERT_CN_INVALID |
                           INTERNET_FLAG_IGNORE_CERT_DATE_INVALID);
        // The name and date checks are switched off, so the only remaining error is the untrusted
        // authority.
        EXPECT_FALSE(HttpSendRequest(*O.Request, nullptr, 0));
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_CA);
    }
    // Everything below needs the CA file option.
    if (OverWinInet) {
        GTEST_SKIP() << "WinInet trusts the system's certificate store only (no INTERNET_OPTION_CA_FILE)";
    }
    // The CA file is a session option, so the lambda sets it after Open and then builds the
    // connection and request again for the given host.
    auto OpenTrusted = [&](const std::string& Path, const std::string& Host) {
        TOpen O = Open(Tls.Port(), "GET", Path, INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP,
                       INTERNET_OPEN_TYPE_DIRECT, nullptr, 0, Host);
        InternetSetOption(*O.Session, INTERNET_OPTION_CA_FILE, Cert);
        O.Connection = InternetConnect(*O.Session, Host, Tls.Port(), "", "", INTERNET_SERVICE_HTTP);
        O.Request = HttpOpenRequest(*O.Connection, "GET", Path, "HTTP/1.1",
                                    INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP);
        return O;
    };
    {
        // A redirect that stays on HTTPS is followed through to "secure".
        TOpen O = OpenTrusted("/up", "127.0.0.1");
        ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0)) << GetLastError();
        EXPECT_EQ(Status(*O.Request), 200u);
        EXPECT_EQ(ReadAll(*O.Request), "secure");
    }
    {
        TOpen O = OpenTrusted("/down", "127.0.0.1");
        EXPECT_FALSE(HttpSendRequest(*O.Request, nullptr, 0));
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR);
        // The plain server's request list must be empty, so the refusal comes before any request
        // reaches it.
        EXPECT_TRUE(Plain.Requests().empty()) << "nothing may go out in the clear";
    }
    {
        // The certificate names 127.0.0.1 and localhost.test, not "localhost".
        TOpen O = OpenTrusted("/ok", "localhost");
        EXPECT_FALSE(HttpSendRequest(*O.Request, nullptr, 0));
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_SEC_CERT_CN_INVALID);
    }
}

TEST_F(InetTest, AccessTypesDecideAboutTheProxy) {
    TNginxServer Nginx;
    Nginx.AddFile("f.txt", "from nginx");
    TFaultServer Proxy(R"({"responses": [{"body": "from proxy"}]})");
    const std::string Via = "http://127.0.0.1:" + std::to_string(Nginx.Port()) + "/f.txt";
    SetEnvironment("http_proxy", Proxy.BaseUrl().c_str());
    SetEnvironment("no_proxy", "127.0.0.1");
    // The proxied request comes first: Wine's WinInet would send it on a connection to the target that an
    // earlier direct request left open.
    {
        // A named proxy goes past no_proxy.
        const std::string ProxyAddress = "127.0.0.1:" + std::to_string(Proxy.Port());
        // The proxy address is "host:port" without a scheme. Even though no_proxy names the
        // target's host, a named proxy is used.
        TOpen O = Open(Nginx.Port(), "GET", "/f.txt", 0, INTERNET_OPEN_TYPE_PROXY, ProxyAddress.c_str());
        ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0));
        EXPECT_EQ(ReadAll(*O.Request), "from proxy");
        ASSERT_EQ(Proxy.Requests().size(), 1u);
        EXPECT_EQ(Proxy.Requests()[0].Target, Via);
    }
    {
        TOpen O = Open(Nginx.Port(), "GET", "/f.txt", 0, INTERNET_OPEN_TYPE_DIRECT);
        ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0));
        EXPECT_EQ(ReadAll(*O.Request), "from nginx") << "direct ignores http_proxy";
    }
    // The preconfigured type takes the proxy environment variables; WinInet takes the system's settings.
    if (!OverWinInet) {
        {
            TOpen O = Open(Nginx.Port(), "GET", "/f.txt", 0, INTERNET_OPEN_TYPE_PRECONFIG);
            ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0));
            EXPECT_EQ(ReadAll(*O.Request), "from nginx") << "no_proxy honoured";
        }
        // Once no_proxy is removed, the same type goes through http_proxy. The proxy's request
        // count rises from 1 to 2.
        SetEnvironment("no_proxy", nullptr);
        TOpen O = Open(Nginx.Port(), "GET", "/f.txt", 0, INTERNET_OPEN_TYPE_PRECONFIG);
        ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0));
        EXPECT_EQ(ReadAll(*O.Request), "from proxy") << "preconfigured honours http_proxy";
        ASSERT_EQ(Proxy.Requests().size(), 2u);
        EXPECT_EQ(Proxy.Requests()[1].Target, Via);
    }
}

// Credentials of the server (the connection's) and of the proxy (the session's) go out only in answer to
// a challenge of the one that asks: a server or proxy that does not ask never sees them.
TEST_F(InetTest, CredentialsAnswerAChallengeOnly) {
    // A 401 challenge whose body "denied" is what remains when the credentials are refused too. A
    // 407 challenge does the same for the proxy.
    const std::string Challenge401 =
        R"({"status": 401, "reason": "Unauthorized", "headers": [["WWW-Authenticate", "Basic realm=\"m\""]], "body": "denied"})";
    const std::string Challenge407 =
        R"({"status": 407, "reason": "Proxy Authentication Required", "headers": [["Proxy-Authenticate", "Basic realm=\"p\""]]})";
    // Authorization and ProxyAuthorization hold one entry per request the server receives. An
    // empty entry expects an empty Header() result.
    struct TCase {
        const char* Name;
        bool ViaProxy;
        std::string Answers;       // the JSON list of answers
        std::uint64_t FinalStatus; // the status the request ends with
        std::string FinalBody;
        std::vector<std::string> Authorization;      // per request received
        std::vector<std::string> ProxyAuthorization; // per request received
    };
    // Each case's vector length is the number of requests it expects: one where nothing asks, two
    // where a challenge is answered once.
    const TCase Cases[] = {
        {"server that does not ask", false, R"([{"body": "open"}])", 200, "open", {""}, {""}},
        {"server that asks",
         false,
         "[" + Challenge401 + R"(, {"body": "welcome"}])",
         200,
         "welcome",
         {"", "Basic dTpw"},
         {"", ""}},
        {"server that refuses the credentials too",
         false,
         "[" + Challenge401 + "]",
         401,
         "denied",
         {"", "Basic dTpw"},
         {"", ""}},
        {"proxy that does not ask", true, R"([{"body": "via proxy"}])", 200, "via proxy", {""}, {""}},
        {"proxy that asks",
         true,
         "[" + Challenge407 + R"(, {"body": "via proxy"}])",
         200,
         "via proxy",
         {"", ""},
         {"", "Basic cHU6cHA="}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A host of its own: WinInet keeps the credentials a host accepted for the whole process.
        TFaultServer Server(R"({"responses": )" + C.Answers + "}", "", "",
                            testsupport::LoopbackHostOfItsOwn());
        // In the proxy cases, the fault server plays the proxy at this host:port.
        const std::string ProxyAddress = Server.Host() + ":" + std::to_string(Server.Port());
        HSession Session = C.ViaProxy ? InternetOpen("t", INTERNET_OPEN_TYPE_PROXY, ProxyAddress.c_str())
                                      : InternetOpen("t", INTERNET_OPEN_TYPE_DIRECT, nullptr);
        // The session's username and password are the proxy credentials. The connection's "u" and
        // "p" are given only in the direct cases.
        InternetSetOption(*Session, INTERNET_OPTION_USERNAME, std::string("pu"));
        InternetSetOption(*Session, INTERNET_OPTION_PASSWORD, std::string("pp"));
        // The .invalid domain never resolves, so the proxied request can only reach the fault
        // server acting as proxy.
        HConnection Connection =
            C.ViaProxy
                ? InternetConnect(*Session, "mirror.invalid", 80, "", "", INTERNET_SERVICE_HTTP)
                : InternetConnect(*Session, Server.Host(), Server.Port(), "u", "p", INTERNET_SERVICE_HTTP);
        HRequest Request = HttpOpenRequest(*Connection, "GET", "/f.txt", "HTTP/1.1", 0);
        ASSERT_TRUE(HttpSendRequest(*Request, nullptr, 0)) << GetLastError();
        EXPECT_EQ(Status(*Request), C.FinalStatus);
        EXPECT_EQ(ReadAll(*Request), C.FinalBody);
        const auto Received = Server.Requests();
        // The size is asserted first, so indexing both vectors is bounded: ProxyAuthorization has
        // the same length in every case.
        ASSERT_EQ(Received.size(), C.Authorization.size());
        for (std::size_t i = 0; i < Received.size(); ++i) {
            EXPECT_EQ(Received[i].Header("Authorization"), C.Authorization[i]) << "request " << i;
            EXPECT_EQ(Received[i].Header("Proxy-Authorization"), C.ProxyAuthorization[i]) << "request " << i;
        }
    }
}

TEST_F(InetTest, HeaderLinesAreAddedOrReplacedAndBadOnesRefused) {
    TFaultServer Server(R"({"responses": [{"body": "x"}]})");
    TOpen O = Open(Server.Port(), "GET", "/h");
    // Adds a header or replaces an existing header of the same name. The x-a line replaces X-A, so
    // names match regardless of case.
    const std::uint32_t AddReplace = HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE;
    EXPECT_TRUE(HttpAddRequestHeaders(*O.Request, "X-A:1", AddReplace));
    EXPECT_TRUE(HttpAddRequestHeaders(*O.Request, "x-a:2", AddReplace));
    // The blanks around the value are sent unchanged by the libcurl path; the loop below shows the
    // form WinInet sends.
    EXPECT_TRUE(HttpAddRequestHeaders(*O.Request, "X-B:  keeps blanks  ", AddReplace));
    // A line without a colon is refused with ERROR_HTTP_INVALID_HEADER.
    EXPECT_FALSE(HttpAddRequestHeaders(*O.Request, "no colon", AddReplace));
    EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_HEADER);
    EXPECT_FALSE(HttpAddRequestHeaders(*O.Request, " :empty name", AddReplace));
    // A CR LF inside the value is refused, so no X-Injected line can reach the server.
    EXPECT_FALSE(HttpAddRequestHeaders(*O.Request, "X-C:a\r\nX-Injected:1", AddReplace));
    ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0));
    const auto Requests = Server.Requests();
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Header("X-A"), "2");
    EXPECT_FALSE(Requests[0].HasHeader("X-Injected"));
    bool SawB = false;
    for (const std::string& Line : Requests[0].HeaderLines) {
        // WinInet writes each line anew as "Name: value", without the value's outer blanks.
        SawB = SawB || Line == (OverWinInet ? "X-B: keeps blanks" : "X-B:  keeps blanks  ");
    }
    EXPECT_TRUE(SawB);
}

TEST_F(InetTest, StatusAndHeaderQueries) {
    // /big declares 5000000000 bytes but closes after 10. The test only reads headers, so the cut
    // never matters. /none sends no Content-Length.
    TFaultServer Server(R"({"routes": {
        "/big": [{"status": 200, "body": "0123456789", "content_length": 5000000000, "close_after": 10,
                  "last_modified": "Tue, 02 Jan 2024 03:04:05 GMT", "etag": "\"e1\""}],
        "/none": [{"status": 204, "reason": "Nothing Here", "content_length": "omit"}]}})");
    {
        TOpen O = Open(Server.Port(), "GET", "/big");
        ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0));
        std::uint64_t Length = 0;
        ASSERT_TRUE(
            HttpQueryInfoNumber(*O.Request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, Length));
        // 5000000000 is above 2^32 (4294967296). A 32-bit length would wrap to 705032704.
        EXPECT_EQ(Length, 5000000000ull) << "64-bit";
        TSystemTime T;
        // The Last-Modified date is split into fields; the expected values are those of the date
        // the server sent.
        ASSERT_TRUE(
            HttpQueryInfoSystemTime(*O.Request, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, T));
        EXPECT_EQ(T.Year, 2024);
        EXPECT_EQ(T.Month, 1);
        EXPECT_EQ(T.Day, 2);
        EXPECT_EQ(T.Hour, 3);
        EXPECT_EQ(T.Minute, 4);
        EXPECT_EQ(T.Second, 5);
        std::string ETag;
        EXPECT_TRUE(HttpQueryInfo(*O.Request, HTTP_QUERY_ETAG, ETag));
        // The ETag comes back with its quotes.
        EXPECT_EQ(ETag, "\"e1\"");
        std::string Text;
        EXPECT_TRUE(HttpQueryInfo(*O.Request, HTTP_QUERY_STATUS_TEXT, Text));
        // The server gave no reason for the 200, so the status text "OK" is expected.
        EXPECT_EQ(Text, "OK");
    }
    {
        TOpen O = Open(Server.Port(), "GET", "/none");
        ASSERT_TRUE(HttpSendRequest(*O.Request, nullptr, 0));
        EXPECT_EQ(Status(*O.Request), 204u);
        std::string Text;
        EXPECT_TRUE(HttpQueryInfo(*O.Request, HTTP_QUERY_STATUS_TEXT, Text));
        EXPECT_EQ(Text, "Nothing Here");
        std::uint64_t Length = 0;
        // Without the header, the number query fails with ERROR_HTTP_HEADER_NOT_FOUND; the date
        // query below also fails.
        EXPECT_FALSE(
            HttpQueryInfoNumber(*O.Request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, Length));
        EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
        TSystemTime T;
        EXPECT_FALSE(
            HttpQueryInfoSystemTime(*O.Request, HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME, T));
        std::string Buffer(16, '\0');
        // N starts at 1, so a read that leaves it untouched would be caught. A 204 has no body, so
        // the read succeeds with 0 bytes.
        std::size_t N = 1;
        EXPECT_TRUE(InternetReadFile(*O.Request, Buffer.data(), Buffer.size(), N));
        EXPECT_EQ(N, 0u);
    }
}

// The stop check ends every wait for the network within a second: connecting to a port that never
// answers, a server silent before its headers, a body that stops, and a slow line that fills a read only
// slowly. The time-outs here are far longer than the test.
TEST_F(InetTest, AStopCheckEndsEveryWaitWithinASecond) {
    testsupport::TTempDir Files;
    // The 400000-byte body feeds both /body and /slow.
    const std::string Body = Files.Write("body", testsupport::BinaryPattern(400000, 3));
    testsupport::TUnansweredPort Silent;
    // /before is silent for 30 s. /body stalls for 30 s after 1000 bytes. /slow sends 1000 bytes
    // every 100 ms, so a 128 KiB read would take about 13 s to fill.
    TFaultServer Server(R"({"routes": {
        "/before": [{"stall_before_ms": 30000, "body": "late"}],
        "/body": [{"body_file": ")" +
                        Body + R"(", "stall_after": 1000, "stall_ms": 30000}],
        "/slow": [{"body_file": ")" +
                        Body + R"(", "trickle": {"bytes": 1000, "delay_ms": 100}}]}})");
    struct TCase {
        const char* Name;
        unsigned short Port;
        const char* Path;
        // True where the send succeeds and the stop must end a read; false where the send itself
        // is cancelled.
        bool StopsInTheRead; // else in the send
    };
    const TCase Cases[] = {
        {"connecting to a port that never answers", Silent.Port(), "/", false},
        {"a server silent before its headers", Server.Port(), "/before", false},
        {"a body that stops", Server.Port(), "/body", true},
        {"a slow line", Server.Port(), "/slow", true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::atomic<bool> Stop{false};
        // Time-outs of 60 s guarantee that only the stop can end any of these waits within the
        // test.
        TOpen O = Open(C.Port, "GET", C.Path, 0, INTERNET_OPEN_TYPE_DIRECT, nullptr, 60000);
        // The callback reads this case's flag. Like other session options it is set before
        // connecting, so the connection and request are built again.
        InternetSetStopCheck(*O.Session, [&] { return Stop.load(); });
        O.Connection = InternetConnect(*O.Session, "127.0.0.1", C.Port, "", "", INTERNET_SERVICE_HTTP);
        O.Request = HttpOpenRequest(*O.Connection, "GET", C.Path, "HTTP/1.1", 0);
        std::chrono::steady_clock::time_point StoppedAt;
        // StoppedAt is written before Stop is set, and it is only read after the join, so the
        // latency uses the time the stop was requested.
        std::thread Stopper([&] {
            testsupport::Pause(400);
            StoppedAt = std::chrono::steady_clock::now();
            Stop = true;
        });
        const bool Sent = HttpSendRequest(*O.Request, nullptr, 0);
        // The error is taken right after the send; if the send succeeded, the last read's error
        // replaces it.
        int Error = GetLastError();
        std::size_t Total = 0;
        if (Sent) {
            std::string Buffer(131072, '\0');
            std::size_t N = 0;
            while (InternetReadFile(*O.Request, Buffer.data(), Buffer.size(), N) && N > 0) {
                Total += N;
            }
            Error = GetLastError();
        }
        // Ended is taken before the join, so waiting for the thread does not count toward the
        // latency.
        const auto Ended = std::chrono::steady_clock::now();
        Stopper.join();
        EXPECT_EQ(Sent, C.StopsInTheRead);
        EXPECT_EQ(Error, ERROR_INTERNET_OPERATION_CANCELLED);
        const double Latency = std::chrono::duration<double>(Ended - StoppedAt).count();
        std::printf("stop latency, %s: %.0f ms\n", C.Name, Latency * 1000);
        EXPECT_LT(Latency, 1.0);
        if (C.StopsInTheRead) {
            // A stopped read must still have handed out the bytes that came before the stop.
            EXPECT_GT(Total, 0u) << "the bytes that came before the stop are handed out";
        }
    }
}

// The requests of one connection handle share one TCP connection when the server keeps it open, as nginx
// does; another connection handle opens its own.
TEST_F(InetTest, RequestsOfOneConnectionShareItsTcpConnection) {
    TNginxServer Nginx;
    Nginx.AddFile("f.bin", testsupport::BinaryPattern(300000, 4));
    HSession Session = InternetOpen("t", INTERNET_OPEN_TYPE_DIRECT, nullptr);
    HConnection Connection =
        InternetConnect(*Session, "127.0.0.1", Nginx.Port(), "", "", INTERNET_SERVICE_HTTP);
    {
        // Each request handle lives in its own scope and is released before the next request
        // opens.
        HRequest Head = HttpOpenRequest(*Connection, "HEAD", "/f.bin", "HTTP/1.1", 0);
        ASSERT_TRUE(HttpSendRequest(*Head, nullptr, 0));
        EXPECT_EQ(Status(*Head), 200u);
    }
    {
        HRequest Get = HttpOpenRequest(*Connection, "GET", "/f.bin", "HTTP/1.1", 0);
        ASSERT_TRUE(HttpSendRequest(*Get, nullptr, 0));
        EXPECT_EQ(ReadAll(*Get).size(), 300000u);
    }
    {
        // A second connection handle to the same host and port.
        HConnection Other =
            InternetConnect(*Session, "127.0.0.1", Nginx.Port(), "", "", INTERNET_SERVICE_HTTP);
        HRequest Get = HttpOpenRequest(*Other, "GET", "/f.bin", "HTTP/1.1", 0);
        ASSERT_TRUE(HttpSendRequest(*Get, nullptr, 0));
        EXPECT_EQ(ReadAll(*Get).size(), 300000u);
    }
    const auto Log = Nginx.AccessLog();
    // nginx's access log records each request with the connection it came on, so three requests
    // give three entries in order.
    ASSERT_EQ(Log.size(), 3u);
    EXPECT_EQ(Log[0].Method, "HEAD");
    EXPECT_EQ(Log[1].Method, "GET");
    EXPECT_EQ(Log[0].Connection, Log[1].Connection) << "the HEAD and the GET came on one connection";
    if (!OverWinInet) {
        // WinInet's cache of open connections serves the whole process.
        EXPECT_NE(Log[2].Connection, Log[1].Connection);
    }
}

TEST_F(InetTest, ASecondSendOnTheSameRequestIsANewExchange) {
    // The server answers 503 first and then 200, one answer per request.
    TFaultServer Server(R"({"responses": [{"status": 503, "reason": "Busy"}, {"body": "second"}]})");
    TOpen O = Open(Server.Port(), "POST", "/retry");
    ASSERT_TRUE(HttpSendRequest(*O.Request, "body", 4));
    EXPECT_EQ(Status(*O.Request), 503u);
    // The same request handle is sent again. The server must see a second request carrying the
    // same body.
    ASSERT_TRUE(HttpSendRequest(*O.Request, "body", 4));
    EXPECT_EQ(Status(*O.Request), 200u);
    EXPECT_EQ(ReadAll(*O.Request), "second");
    const auto Requests = Server.Requests();
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_EQ(Requests[0].Body, "body");
    EXPECT_EQ(Requests[1].Body, "body");
}

TEST_F(InetTest, UnknownAccessTypesAndServicesOpenNothing) {
    // An access type outside the known ones yields no session, and the error is
    // ERROR_INTERNET_INVALID_OPTION.
    EXPECT_EQ(InternetOpen("a", 2, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_OPTION);
    HSession S = InternetOpen("a", INTERNET_OPEN_TYPE_DIRECT, nullptr);
    ASSERT_NE(S, nullptr);
    // Neither a service other than HTTP nor an empty host name yields a connection.
    EXPECT_EQ(InternetConnect(*S, "h", 80, "", "", 1), nullptr);
    EXPECT_EQ(InternetConnect(*S, "", 80, "", "", INTERNET_SERVICE_HTTP), nullptr);
    // Setting an unknown option number fails.
    EXPECT_FALSE(InternetSetOption(*S, 999, 1u));
}
