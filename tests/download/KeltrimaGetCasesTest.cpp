// keltrima-get against the answers that must never leave a wrong installer, run by both builds: by
// keltrima_download_tests with keltrima-get, and by keltrima_wine_tests with keltrima-get.exe under Wine.
// Each case comes from its real cause (the fault server, nginx on ::1, a folder or a second name planted by
// the test), and the files FILE, FILE.tmp and FILE.sdc are checked to the byte afterwards.
#include "tests/download/DownloadFixture.h"

#include "platform/LastError.h"
#include "tests/support/FaultServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace downloadtest;
using ::testing::StartsWith;
using testsupport::BinaryPattern;
using testsupport::ReadFile;
using testsupport::TFaultServer;
using testsupport::TTempDir;

namespace {

const std::string Bytes = BinaryPattern(3000000, 41);
const std::string Date = HttpDate(1700000000);
const std::string EndUnknown = "keltrima-get: 服务器未告知文件大小，无法确认文件已完整下载！";

// What stands at a name: "-" for nothing, "folder", "whole" for the file's bytes, "first N" for its first N
// bytes, "state N" for a state file that names the length N, "other N" for N other bytes.
std::string Describe(const std::string& Path) {
    if (std::filesystem::is_directory(Path)) {
        return "folder";
    }
    if (!std::filesystem::exists(std::filesystem::symlink_status(Path))) {
        return "-";
    }
    const std::string Content = ReadFile(Path);
    if (Content == Bytes) {
        return "whole";
    }
    if (!Content.empty() && Bytes.compare(0, Content.size(), Content) == 0) {
        return "first " + std::to_string(Content.size());
    }
    const std::string::size_type Key = Content.find("ContentLen=");
    if (Content.rfind("[server]", 0) == 0 && Key != std::string::npos) {
        return "state " + Content.substr(Key + 11, Content.find('\r', Key) - Key - 11);
    }
    return "other " + std::to_string(Content.size());
}

std::string Files(const std::string& Target) {
    return Describe(Target) + " | " + Describe(Target + ".tmp") + " | " + Describe(Target + ".sdc");
}

// The last line keltrima-get wrote to standard error.
std::string LastLine(const std::string& Err) {
    std::string Text = Err;
    while (!Text.empty() && Text.back() == '\n') {
        Text.pop_back();
    }
    return Text.substr(Text.rfind('\n') == std::string::npos ? 0 : Text.rfind('\n') + 1);
}

} // namespace

// With no length from the HEAD, the file is complete only when the GET's body ends in a way a cut cannot
// fake. keltrima-get.exe cannot tell a chunked body's last chunk from a cut (WinInet hands out both alike),
// so there a chunked body without any length is not taken either. Answers that are no copy of the file (in
// gzip, with lengths that disagree) leave nothing behind.
TEST(KeltrimaGetCases, NoAnswerLeavesAWrongInstaller) {
    const bool Windows = KeltrimaGetIsWindows;
    const std::string NoLength =
        R"({"body_file": "@", "content_length": "omit", "last_modified": ")" + Date + "\"";
    const std::string Whole = R"({"body_file": "@", "last_modified": ")" + Date + "\"";
    const std::string Invalid = platform::SysErrorMessage(platform::ERROR_HTTP_INVALID_SERVER_RESPONSE);
    // Over libcurl a cut chunked body fails its read; over WinInet its end is just not taken.
    const std::string ChunkCut = Windows ? EndUnknown : "keltrima-get: 从网络读取文件失败";
    struct TCase {
        const char* Name;
        std::string Answers; // of the HEAD, then the GET
        int Exit;
        std::string After; // FILE | FILE.tmp | FILE.sdc
        std::string Line;  // the start of the last line of standard error ("" when it succeeds)
    };
    const TCase Cases[] = {
        {"no length, chunked, cut inside a chunk",
         NoLength + "}, " + NoLength + R"(, "chunked": true, "close_after": 1001000})", 2,
         "- | first 1001000 | state 0", ChunkCut},
        {"no length, chunked, cut between two chunks",
         NoLength + "}, " + NoLength + R"(, "chunked": true, "close_after": 983040})", 2,
         "- | first 983040 | state 0", ChunkCut},
        {"no length, chunked, with its last chunk", NoLength + "}, " + NoLength + R"(, "chunked": true})",
         Windows ? 2 : 0, Windows ? "- | whole | state 0" : "whole | - | -", Windows ? EndUnknown : ""},
        {"no length, ended by the connection", NoLength + "}, " + NoLength + "}", 2, "- | whole | state 0",
         EndUnknown},
        {"a length on the GET only", NoLength + "}, " + Whole + "}", 0, "whole | - | -", ""},
        {"HEAD and GET in gzip, with the compressed length", Whole + R"(, "content_encoding": "gzip"})", 2,
         "- | - | -", "keltrima-get: 服务器返回的数据经过了压缩或其他编码，不是安装包本身！"},
        {"two lengths in one line of the GET",
         NoLength + "}, " + NoLength + R"(, "headers": [["Content-Length", "2999000, 3000000"]]})", 2,
         "- | - | -", "keltrima-get: [12152]" + Invalid},
        {"two Content-Length lines of the GET that differ",
         NoLength + "}, " + NoLength +
             R"(, "headers": [["Content-Length", "2999000"], ["Content-Length", "3000000"]]})",
         2, "- | - | -", "keltrima-get: [12152]" + Invalid},
    };
    TTempDir Body;
    const std::string File = Body.Write("body", Bytes);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TFaultServer Server(R"({"routes": {"/f.exe": [)" + ReplaceAll(C.Answers, "@", File) + "]}}");
        TTempDir Dir;
        const std::string Target = Dir.File("f.exe");
        TKeltrimaGet Run(KeltrimaGetArgs(Server.BaseUrl() + "/f.exe", Target), Dir);
        EXPECT_EQ(Run.Wait(), C.Exit) << Run.Err();
        EXPECT_EQ(Files(Target), C.After);
        if (C.Line.empty()) {
            EXPECT_THAT(Run.Err(), ::testing::Not(::testing::HasSubstr("keltrima-get:")));
        } else {
            EXPECT_THAT(LastLine(Run.Err()), StartsWith(C.Line));
        }
    }
}

// A folder that appears at FILE's name while the file is fetched keeps it from taking the name: the run
// fails, and the complete temporary file keeps its state, so that once the folder is gone the next run
// only renames it, without fetching a byte again.
TEST(KeltrimaGetCases, AFolderAtTheTargetLeavesOnlyTheRenameToDo) {
    TTempDir Body;
    const std::string File = Body.Write("body", Bytes);
    TFaultServer Server(R"({"routes": {"/f.exe": [{"body_file": ")" + File + R"(", "last_modified": ")" +
                        Date + R"(", "trickle": {"bytes": 262144, "delay_ms": 40}}]}})");
    TTempDir Dir;
    const std::string Target = Dir.File("f.exe");
    {
        TKeltrimaGet Run(KeltrimaGetArgs(Server.BaseUrl() + "/f.exe", Target), Dir, "first");
        ASSERT_TRUE(WaitForFile(Target + ".tmp", 30000)) << Run.Err();
        std::filesystem::create_directory(Target);
        EXPECT_EQ(Run.Wait(), 2) << Run.Err();
        EXPECT_THAT(LastLine(Run.Err()), StartsWith("keltrima-get: 删除["));
    }
    EXPECT_EQ(Files(Target), "folder | whole | state 3000000");
    std::filesystem::remove(Target);
    const std::size_t Asked = Server.Requests().size();
    TKeltrimaGet Run(KeltrimaGetArgs(Server.BaseUrl() + "/f.exe", Target), Dir, "next");
    EXPECT_EQ(Run.Wait(), 0) << Run.Err();
    EXPECT_EQ(Describe(Target), "whole");
    EXPECT_EQ(Describe(Target + ".tmp"), "-");
    const auto Requests = Server.Requests();
    ASSERT_EQ(Requests.size(), Asked + 1);
    EXPECT_EQ(Requests.back().Method, "HEAD") << "only the size and date asked, no byte fetched";
}

// A second name of another file (a hard link) planted at FILE.tmp is never written through: the run fails
// and the other file stays as it was. (Symbolic links and junctions: IntegrityTest on Linux; Wine shows a
// Unix symbolic link as a plain file and makes none of its own, so keltrima-get.exe meets none here.)
TEST(KeltrimaGetCases, ASecondNameOfAnotherFileIsNeverWrittenThrough) {
    TTempDir Body;
    const std::string File = Body.Write("body", Bytes);
    TFaultServer Server(R"({"routes": {"/f.exe": [{"body_file": ")" + File + R"("}]}})");
    TTempDir Dir;
    const std::string Precious = Dir.Write("precious.doc", "the user's own file");
    const std::string Target = Dir.File("f.exe");
    ASSERT_EQ(::link(Precious.c_str(), (Target + ".tmp").c_str()), 0);
    TKeltrimaGet Run(KeltrimaGetArgs(Server.BaseUrl() + "/f.exe", Target), Dir);
    EXPECT_EQ(Run.Wait(), 2) << Run.Err();
    EXPECT_THAT(LastLine(Run.Err()), StartsWith("keltrima-get: 创建下载文件失败:"));
    EXPECT_EQ(ReadFile(Precious), "the user's own file");
    EXPECT_EQ(Describe(Target), "-");
    EXPECT_TRUE(Server.Requests().empty()) << "nothing asked";
}

// A mirror named by its IPv6 address: the download from nginx on [::1] arrives byte-exact.
TEST(KeltrimaGetCases, AnIpv6MirrorServesTheWholeFile) {
    if (!testsupport::HasIpv6Loopback()) {
        GTEST_SKIP() << "this machine has no IPv6 loopback address (::1)";
    }
    testsupport::TNginxServer Nginx(true);
    Nginx.AddFile("f.exe", Bytes);
    TTempDir Dir;
    const std::string Target = Dir.File("f.exe");
    TKeltrimaGet Run(KeltrimaGetArgs(Nginx.BaseUrlIpv6() + "/f.exe", Target), Dir);
    EXPECT_EQ(Run.Wait(), 0) << Run.Err() << Nginx.ErrorLog();
    EXPECT_EQ(Files(Target), "whole | - | -");
}
