// keltrima-get.exe under Wine, as a Windows administrator would run it: a download from a loopback nginx
// that arrives byte-exact under its Chinese name, and a transfer that is killed, then stopped with Ctrl-C
// (Wine turns SIGINT into the console's Ctrl-C event), and each time continued by the next run.
#include "tests/download/DownloadFixture.h"

#include "platform/FileSystem.h"
#include "public/ClientFiles.h"
#include "tests/support/Environment.h"
#include "tests/support/FaultServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WineDriver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

using namespace downloadtest;
using ::testing::HasSubstr;
using testsupport::BinaryPattern;
using testsupport::ReadFile;
using testsupport::TTempDir;

namespace {

const std::string Installer = "Keltrima（山东）（完整安装包）.exe";

std::vector<std::string> NamesIn(const std::string& Folder) {
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
        Names.push_back(Entry.path().filename().string());
    }
    return Names;
}

std::int64_t ModifiedSeconds(const std::string& Path) {
    struct stat St {};
    return ::stat(Path.c_str(), &St) == 0 ? static_cast<std::int64_t>(St.st_mtime) : -1;
}

// Waits until the file has grown beyond Size.
bool WaitForGrowth(const std::string& Path, std::int64_t Size, int TimeoutMs) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (GetFileSize64(Path) <= Size) {
        if (std::chrono::steady_clock::now() > Deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace

TEST(WineKeltrimaGet, DownloadsByteExactUnderTheChineseName) {
    testsupport::TNginxServer Nginx;
    const std::string Bytes = BinaryPattern(3000000, 5);
    const std::string Served = Nginx.AddFile("uploads/setup.exe", Bytes);
    TTempDir Dir;
    const std::string Folder = Dir.File("下载");
    TKeltrimaGet Run(KeltrimaGetArgs(Nginx.BaseUrl() + "/uploads/setup.exe", Folder + "/" + Installer), Dir);
    ASSERT_EQ(Run.Wait(), 0) << Run.Err();
    // The name the wide calls wrote is the UTF-8 name here, and only the finished file is left.
    EXPECT_EQ(NamesIn(Folder), std::vector<std::string>{Installer});
    EXPECT_EQ(Sha256OfFile(Folder + "/" + Installer), Sha256OfText(Bytes));
    EXPECT_EQ(ModifiedSeconds(Folder + "/" + Installer), ModifiedSeconds(Served)) << "the server's date";
    // Standard error is a file, not a console: the progress goes out as UTF-8 lines.
    EXPECT_THAT(Run.Err(), HasSubstr("100.0%  3000000/3000000 字节"));
    std::printf("keltrima-get.exe's standard error:\n%s", Run.Err().c_str());
}

TEST(WineKeltrimaGet, KilledThenInterruptedThenContinuedToTheSameBytes) {
    TTempDir Dir;
    const std::string Bytes = BinaryPattern(1500000, 8);
    const std::string Body = Dir.Write("body", Bytes);
    testsupport::TFaultServer Server(R"({"routes": {"/f.exe": [{"body_file": ")" + Body +
                                     R"(", "last_modified": ")" + HttpDate(1700000000) +
                                     R"(", "trickle": {"bytes": 32768, "delay_ms": 40}}]}})");
    const std::string Target = Dir.File(Installer);
    const std::string Url = Server.BaseUrl() + "/f.exe";
    {
        TKeltrimaGet Run(KeltrimaGetArgs(Url, Target), Dir, "killed");
        ASSERT_TRUE(WaitForGrowth(Target + ".tmp", 0, 30000)) << Run.Err();
        Run.Signal(SIGKILL);
        EXPECT_EQ(Run.Wait(), -1);
    }
    const std::int64_t AfterKill = GetFileSize64(Target + ".tmp");
    EXPECT_FALSE(IsFilePresent(Target));
    {
        TKeltrimaGet Run(KeltrimaGetArgs(Url, Target), Dir, "interrupted");
        ASSERT_TRUE(WaitForGrowth(Target + ".tmp", AfterKill, 30000)) << Run.Err();
        Run.Signal(SIGINT);
        EXPECT_EQ(Run.Wait(), 1) << Run.Err();
        EXPECT_THAT(Run.Err(), HasSubstr("keltrima-get: 已中断；再次运行同一命令即可继续下载"));
    }
    const std::int64_t AfterStop = GetFileSize64(Target + ".tmp");
    EXPECT_GT(AfterStop, AfterKill);
    EXPECT_FALSE(IsFilePresent(Target));
    {
        TKeltrimaGet Run(KeltrimaGetArgs(Url, Target), Dir, "continued");
        EXPECT_EQ(Run.Wait(), 0) << Run.Err();
    }
    EXPECT_EQ(Sha256OfFile(Target), Sha256OfText(Bytes));
    EXPECT_FALSE(IsFilePresent(Target + ".tmp"));
    EXPECT_FALSE(IsFilePresent(Dir.File("Keltrima（山东）（完整安装包）.sdc")));
    // The second and third runs asked only for what was missing.
    std::vector<std::string> Ranges;
    for (const auto& R : Server.Requests()) {
        if (R.Method == "GET" && R.HasHeader("Range")) {
            Ranges.push_back(R.Header("Range"));
        }
    }
    EXPECT_THAT(Ranges, ::testing::Contains("bytes=" + std::to_string(AfterKill) + "-"));
    EXPECT_EQ(Ranges.back(), "bytes=" + std::to_string(AfterStop) + "-");
}

// A key the Windows build cannot check, and a publisher that is no pin, are refused at once: nothing is
// fetched and nothing is written.
TEST(WineKeltrimaGet, OptionsOfNoUseAreRefusedBeforeAnyTraffic) {
    const struct {
        std::vector<std::string> Option;
        const char* Says;
    } Cases[] = {
        {{"--key", std::string(43, 'A') + "="},
         "keltrima-get: 此系统上的 keltrima-get 无法校验安装包签名，不能使用 --key"},
        {{"--publisher", std::string(63, 'a')}, "keltrima-get: --publisher 给出的不是有效的发行者"},
        {{"--publisher", std::string(63, 'a') + "g"}, "keltrima-get: --publisher 给出的不是有效的发行者"},
        {{"--publisher"}, "用法: keltrima-get URL FILE"},
    };
    int Runs = 0;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Says);
        TTempDir Dir;
        std::vector<std::string> Args = KeltrimaGetArgs("http://127.0.0.1:1/f.exe", Dir.File("f.exe"));
        Args.insert(Args.end(), C.Option.begin(), C.Option.end());
        TKeltrimaGet Run(Args, Dir, "run" + std::to_string(++Runs));
        EXPECT_EQ(Run.Wait(), 2);
        EXPECT_THAT(Run.Err(), HasSubstr(C.Says));
        EXPECT_FALSE(IsFilePresent(Dir.File("f.exe.tmp")));
    }
}

// With --publisher, FILE appears only when the installer carries the pinned publisher's Authenticode
// signature, verified by the system with a chain to a trusted root (the test root, trusted in the prefix by
// the fixture); every other file ends the run with 2, the text and its reason, and no FILE. The demo
// installer that arrives is a program that runs.
TEST(WineKeltrimaGet, OnlyThePinnedPublishersInstallerArrives) {
    const std::string Material = KELTRIMA_AUTHENTICODE_DIR;
    const std::string Pin = ReadFile(Material + "/pki/publisher.pin").substr(0, 64);
    const std::string Failed = "keltrima-get: 安装包签名校验失败！ ";
    // Without a timestamp on the signature, Wine checks the certificates as of the file's own time, which is
    // the mirror's date by then: the mirror's files are dated now, after the test certificates were made.
    const TDateTime ServerDate = DateOf(static_cast<std::int64_t>(std::time(nullptr)));
    const struct {
        const char* Name;
        const char* Variant; // the file the mirror serves
        bool FoundComplete;  // the same bytes lie at FILE already, with the server's date
        const char* Says;    // the failure line; none for a success
    } Cases[] = {
        {"signed by the publisher", "signed.exe", false, nullptr},
        {"signed, found complete", "signed.exe", true, nullptr},
        {"a changed byte", "tampered.exe", false, "Authenticode 签名与文件不符（0x80096010）"},
        {"another publisher", "other.exe", false, "签名者不是指定的发行者"},
        {"the publisher's key under an untrusted root", "stranger.exe", false, "签名证书链不受信任"},
        {"no signature", "unsigned.exe", false, "安装包没有 Authenticode 签名"},
        {"found complete, not signed", "unsigned.exe", true, "安装包没有 Authenticode 签名"},
    };
    int Runs = 0;
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        testsupport::TNginxServer Nginx;
        const std::string Bytes = ReadFile(Material + "/variants/" + C.Variant);
        ASSERT_FALSE(Bytes.empty());
        ASSERT_TRUE(platform::SetFileWriteTime(Nginx.AddFile("uploads/setup.exe", Bytes), ServerDate));
        TTempDir Dir;
        const std::string Target = Dir.File(Installer);
        if (C.FoundComplete) {
            ASSERT_TRUE(platform::SetFileWriteTime(Dir.Write(Installer, Bytes), ServerDate));
        }
        std::vector<std::string> Args = KeltrimaGetArgs(Nginx.BaseUrl() + "/uploads/setup.exe", Target);
        Args.insert(Args.end(), {"--publisher", Pin});
        TKeltrimaGet Run(Args, Dir, "run" + std::to_string(++Runs));
        const int Exit = Run.Wait();
        int Gets = 0;
        for (const auto& Entry : Nginx.AccessLog()) {
            Gets += Entry.Method == "GET" ? 1 : 0;
        }
        if (C.Says == nullptr) {
            EXPECT_EQ(Exit, 0) << Run.Err();
            EXPECT_EQ(ReadFile(Target), Bytes);
            EXPECT_EQ(Gets, C.FoundComplete ? 0 : 1) << "a signed installer found complete is not fetched";
        } else {
            EXPECT_EQ(Exit, 2);
            EXPECT_THAT(Run.Err(), HasSubstr(Failed + C.Says));
            EXPECT_FALSE(IsFilePresent(Target));
            // A file whose own bytes fail is discarded: nothing of it stays for a later run to resume.
            EXPECT_EQ(NamesIn(Dir.Path()).size(), 2u) << "only the run's two output files";
            EXPECT_EQ(Gets, 1) << "one installer found complete but unsigned is fetched anew";
        }
    }
    // The installer that arrived runs: it records how it was started.
    TTempDir Dir;
    const std::string Record = Dir.File("standin.txt");
    testsupport::SetEnvironment("KELTRIMA_STANDIN_RECORD",
                                testsupport::TWineDriver::WindowsPath(Record).c_str());
    const std::string Target = Dir.Write(Installer, ReadFile(Material + "/variants/signed.exe"));
    TKeltrimaGet Started({Target, "--from-test"}, Dir, "started");
    EXPECT_EQ(Started.Wait(), 0) << Started.Err();
    testsupport::SetEnvironment("KELTRIMA_STANDIN_RECORD", nullptr);
    EXPECT_EQ(ReadFile(Record), testsupport::TWineDriver::WindowsPath(Target) + "\t--from-test\n");
}
