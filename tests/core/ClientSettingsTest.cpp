// The client's settings, factory, clone, file names and the progress record.
#include "platform/FileSystem.h"
#include "public/ClientFiles.h"
#include "public/HttpClientImpl.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <thread>

using testsupport::TTempDir;

namespace {

// Checks every setting against a new client's defaults, so it serves both for a fresh object and
// after Reset. 2097152000 is 2000 × 1048576 and 131072 is 128 × 1024; the tests do not show which
// units these limits are read in.
void ExpectDefaults(IHttpClient& C) {
    // The literal and the build's suffix join at compile time, so the expected agent changes with
    // the platform's executable name.
    EXPECT_EQ(C.GetAgent(), "keltrima_core_tests" KELTRIMA_EXE_SUFFIX); // the executable's file name
    EXPECT_EQ(C.GetAccessType(), atPreconfig);
    EXPECT_EQ(C.GetTimeOut(), 60000);
    EXPECT_EQ(C.GetMaxFileSize(), 2097152000);
    EXPECT_EQ(C.GetBufferSize(), 131072);
    EXPECT_EQ(C.GetRetryCount(), 1);
    EXPECT_FALSE(C.GetResume());
    EXPECT_EQ(C.GetConnections(), 4) << "a file comes over up to 4 connections, in the program too";
    EXPECT_EQ(C.GetProxy(), "");
    EXPECT_EQ(C.GetProxyUser(), "");
    EXPECT_EQ(C.GetProxyPassword(), "");
}

// Moves every setting away from its default, so a later check can tell a restored value from a
// kept or copied one.
void ChangeEverything(IHttpClient& C) {
    C.SetAgent("agent");
    C.SetAccessType(atProxy);
    C.SetTimeOut(5);
    C.SetProxy("127.0.0.1:1");
    C.SetProxyUser("pu");
    C.SetProxyPassword("pp");
    C.SetMaxFileSize(10);
    C.SetBufferSize(100);
    C.SetRetryCount(3);
    C.SetResume(true);
    C.SetConnections(16);
}

} // namespace

// Reset puts the settings back to their defaults but keeps the installer key, the publisher, the
// hook and LastError.
TEST(HttpClient, ANewClientHasTheDefaultsAndResetRestoresThem) {
    THttpClient C;
    ExpectDefaults(C);
    EXPECT_EQ(C.GetLastError(), "");
    EXPECT_FALSE(C.GetOnBeforeDownload());

    int HookCalls = 0;
    // A hook is installed only so the test can check afterwards that Reset left it in place.
    C.SetOnBeforeDownload([&](std::shared_ptr<IHttpClient>, std::string&, std::string&, std::int32_t&,
                              std::string, IHttpHeaders*&, std::uint32_t&, std::uint32_t&, bool&,
                              bool&) { ++HookCalls; });
    ChangeEverything(C);
    // These values are only compared for equality after Reset; their contents carry no meaning.
    const platform::TEd25519Key Key{1, 2, 3};
    const platform::TPublisherPin Publisher{4, 5, 6};
    C.SetInstallerKey(Key);
    C.SetInstallerPublisher(Publisher);
    C.Reset();
    ExpectDefaults(C);
    EXPECT_EQ(C.GetInstallerKey(), Key) << "Reset keeps the maker's key";
    EXPECT_EQ(C.GetInstallerPublisher(), Publisher) << "Reset keeps the maker's publisher";
    ASSERT_TRUE(C.GetOnBeforeDownload()) << "Reset keeps the hook";

    // Reset keeps LastError: make a send failure write it first.
    C.SetRetryCount(1);
    // Direct access sends the request to the address itself. The test needs nothing to listen on
    // port 1, so Head fails and writes LastError.
    C.SetAccessType(atDirect);
    EXPECT_FALSE(C.Head("http://127.0.0.1:1/", nullptr));
    const std::string Failure = C.GetLastError();
    // The failure text is the code in brackets followed by the system's message for it.
    EXPECT_EQ(Failure, "[12029]无法连接到服务器");
    C.Reset();
    EXPECT_EQ(C.GetLastError(), Failure);
}

// The setters do no range checks. An enum value outside the named ones and negative counts or
// times are stored and read back unchanged.
TEST(HttpClient, SettersAcceptAnyValue) {
    THttpClient C;
    C.SetAccessType(static_cast<THttpAccessType>(7));
    C.SetRetryCount(-5);
    C.SetTimeOut(-1);
    C.SetBufferSize(0);
    C.SetConnections(-3);
    EXPECT_EQ(C.GetConnections(), -3) << "taken as 1 by a download";
    EXPECT_EQ(C.GetAccessType(), 7);
    EXPECT_EQ(C.GetRetryCount(), -5);
    EXPECT_EQ(C.GetTimeOut(), -1);
    EXPECT_EQ(C.GetBufferSize(), 0);
}

// GetHttpClient returns one shared object each time, so a change made through one pointer is
// visible through the other.
TEST(HttpClient, GetHttpClientHandsOutOneSharedObject) {
    std::shared_ptr<IHttpClient> A = GetHttpClient();
    std::shared_ptr<IHttpClient> B = GetHttpClient();
    ASSERT_TRUE(A);
    EXPECT_EQ(A.get(), B.get());
    A->SetResume(true);
    EXPECT_TRUE(B->GetResume());
    // The shared client outlives this test, so Resume is set back to false before other tests in
    // the process use the object.
    A->SetResume(false);
}

TEST(HttpClient, CloneIsAnIndependentCopyOfAllTwelveFieldsAndTheStopCheck) {
    auto Original = std::make_shared<THttpClient>();
    ChangeEverything(*Original);
    int HookCalls = 0;
    Original->SetOnBeforeDownload([&](std::shared_ptr<IHttpClient>, std::string&, std::string&, std::int32_t&,
                                      std::string, IHttpHeaders*&, std::uint32_t&, std::uint32_t&, bool&,
                                      bool&) { ++HookCalls; });
    // These two calls override the atProxy and 3 that ChangeEverything set, so the probe below
    // makes one direct attempt. That is why the copy is expected to hold atDirect and 1.
    Original->SetAccessType(atDirect);
    Original->SetRetryCount(1);
    Original->Head("http://127.0.0.1:1/", nullptr); // fills LastError
    Original->SetStopCheck([] { return true; });
    const platform::TPublisherPin Publisher{7, 8, 9};
    Original->SetInstallerPublisher(Publisher);

    // Clone must produce a new object, distinct from both the original and the shared one from
    // GetHttpClient.
    std::shared_ptr<IHttpClient> Copy = Original->Clone();
    ASSERT_NE(Copy.get(), Original.get());
    ASSERT_NE(Copy.get(), GetHttpClient().get());
    EXPECT_EQ(Copy->GetAgent(), "agent");
    EXPECT_EQ(Copy->GetAccessType(), atDirect);
    EXPECT_EQ(Copy->GetTimeOut(), 5);
    EXPECT_EQ(Copy->GetProxy(), "127.0.0.1:1");
    EXPECT_EQ(Copy->GetProxyUser(), "pu");
    EXPECT_EQ(Copy->GetProxyPassword(), "pp");
    EXPECT_EQ(Copy->GetMaxFileSize(), 10);
    EXPECT_EQ(Copy->GetBufferSize(), 100);
    EXPECT_EQ(Copy->GetRetryCount(), 1);
    EXPECT_TRUE(Copy->GetResume());
    EXPECT_EQ(Copy->GetConnections(), 16);
    EXPECT_EQ(Copy->GetLastError(), Original->GetLastError());
    ASSERT_TRUE(Copy->GetOnBeforeDownload());
    // Placeholder arguments for calling the hook through the copy. The hook counts on the
    // original's variable, which shows that the copy carries the same callable.
    std::string S1, S2, S3;
    std::int32_t Tag = 0;
    IHttpHeaders* H = nullptr;
    std::uint32_t U1 = 0, U2 = 0;
    bool B1 = false, B2 = false;
    Copy->GetOnBeforeDownload()(Copy, S1, S2, Tag, S3, H, U1, U2, B1, B2);
    EXPECT_EQ(HookCalls, 1) << "the clone carries the same hook";
    ASSERT_TRUE(Copy->GetStopCheck());
    EXPECT_TRUE(Copy->GetStopCheck()());
    EXPECT_EQ(Copy->GetInstallerPublisher(), Publisher);

    // Changes made on the copy afterwards must not reach the original.
    Copy->SetResume(false);
    Copy->SetAgent("other");
    EXPECT_TRUE(Original->GetResume());
    EXPECT_EQ(Original->GetAgent(), "agent");
}

// The temporary name appends .tmp. The state name replaces only the last extension of the file
// part with .sdc, so a dot in a folder name such as dl.old or a.b is not taken as an extension.
TEST(HttpClient, FileNamesOfADownload) {
    THttpClient C;
    struct TCase {
        const char* Name;
        const char* State;
        const char* Temp;
    } Cases[] = {
        {"/dl/setup.exe", "/dl/setup.sdc", "/dl/setup.exe.tmp"},
        {"/dl/setup.exe.tmp", "/dl/setup.exe.sdc", "/dl/setup.exe.tmp.tmp"},
        {"/dl.old/setup", "/dl.old/setup.sdc", "/dl.old/setup.tmp"},
        {"setup", "setup.sdc", "setup.tmp"},
        {"/a.b/setup", "/a.b/setup.sdc", "/a.b/setup.tmp"},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(C.GetStateFileName(Case.Name), Case.State);
        EXPECT_EQ(C.GetTempFileName(Case.Name), Case.Temp);
    }
    // The state file of a download is that of its temporary file.
    EXPECT_EQ(C.GetStateFileName(C.GetTempFileName("/dl/setup.exe")), "/dl/setup.exe.sdc");
}

// DeleteDownloadFiles removes the target, its .tmp file and the .sdc named after the .tmp.
// setup.sdc, the state name of the target itself, is left alone, and the call returns true
// whatever it finds.
TEST(HttpClient, DeleteDownloadFilesRemovesAllThreeAndAlwaysSucceeds) {
    TTempDir Dir;
    THttpClient C;
    const std::string Target = Dir.Write("setup.exe", "t");
    Dir.Write("setup.exe.tmp", "tt");
    Dir.Write("setup.exe.sdc", "[server]\r\n");
    Dir.Write("setup.sdc", "not ours");
    EXPECT_TRUE(C.DeleteDownloadFiles(Target));
    EXPECT_FALSE(IsFilePresent(Target));
    EXPECT_FALSE(IsFilePresent(Target + ".tmp"));
    EXPECT_FALSE(IsFilePresent(Target + ".sdc"));
    EXPECT_TRUE(IsFilePresent(Dir.File("setup.sdc")));
    EXPECT_TRUE(C.DeleteDownloadFiles(Target)); // none present
    // A folder in the target's place cannot be deleted as a file: still true, folder untouched.
    std::filesystem::create_directory(Target);
    // With a folder at the target path the call still returns true and leaves the folder in place.
    EXPECT_TRUE(C.DeleteDownloadFiles(Target));
    EXPECT_TRUE(std::filesystem::is_directory(Target));
}

// The downloaded size is 0 when neither file exists. It is the target's size when only the target
// exists, and the temporary file's size once that is present, even if smaller.
TEST(HttpClient, DownloadedSizePrefersTheTemporaryFile) {
    TTempDir Dir;
    THttpClient C;
    const std::string Target = Dir.File("setup.exe");
    EXPECT_EQ(C.GetDownloadedSize(Target), 0);
    Dir.Write("setup.exe", std::string(1000, 'a'));
    EXPECT_EQ(C.GetDownloadedSize(Target), 1000);
    Dir.Write("setup.exe.tmp", std::string(10, 'b'));
    EXPECT_EQ(C.GetDownloadedSize(Target), 10);
    // 64-bit: a sparse temporary file of 4 GiB + 1.
    std::filesystem::resize_file(Target + ".tmp", (4ULL << 30) + 1);
    // 4 GiB + 1 is 4294967297; a 32-bit size would wrap it to 1, so this checks that the full
    // 64-bit size comes back.
    EXPECT_EQ(C.GetDownloadedSize(Target), (4LL << 30) + 1);
}

TEST(HttpClient, FileQueriesOfMissingFilesAndFolders) {
    TTempDir Dir;
    // A missing file gives 0 for both its size and its write time, rather than an error.
    EXPECT_EQ(GetFileSize64(Dir.File("missing")), 0);
    EXPECT_EQ(GetFileWriteTime(Dir.File("missing")), 0);
    EXPECT_FALSE(IsFilePresent(Dir.File("missing")));
    // IsFilePresent also answers true for a folder.
    EXPECT_TRUE(IsFilePresent(Dir.Path()));
    const std::string F = Dir.Write("f", "12345");
    EXPECT_EQ(GetFileSize64(F), 5);
    // The write time is a TDateTime day count. A file just written must lie well past 45000, far
    // from the zero a missing file gives.
    EXPECT_GT(GetFileWriteTime(F), 45000.0);
}

// The path is TempFolder, then a 38-character braced GUID, then the suffix exactly as given:
// ".tmp" adds 4 characters, hence TempFolder.size() + 38 + 4.
TEST(HttpClient, NewTempFilePathIsTheTempFolderAGuidAndTheSuffix) {
    THttpClient C;
    const std::string A = C.NewTempFilePath(".tmp");
    const std::string B = C.NewTempFilePath(".tmp");
    EXPECT_NE(A, B);
    ASSERT_EQ(A.size(), TempFolder.size() + 38 + 4);
    EXPECT_EQ(A.substr(0, TempFolder.size()), TempFolder);
    EXPECT_EQ(A[TempFolder.size()], '{');
    EXPECT_EQ(A.substr(A.size() - 5), "}.tmp");
    EXPECT_EQ(C.NewTempFilePath("x").back(), 'x'); // no dot added
    // Only the name is made; no file is created.
    EXPECT_FALSE(IsFilePresent(A));

    // MakeTempFolder uses the first argument if it is not empty, otherwise the second, otherwise
    // /tmp/. It adds a trailing slash only when one is missing.
    EXPECT_EQ(MakeTempFolder("/T", nullptr), "/T/");
    EXPECT_EQ(MakeTempFolder("/T/", "/other"), "/T/");
    EXPECT_EQ(MakeTempFolder(nullptr, "/var/tmp"), "/var/tmp/");
    // Empty strings count as absent, just like nullptr, so the fallback applies.
    EXPECT_EQ(MakeTempFolder("", ""), "/tmp/");
}

TEST(HttpDownloadInfo, LayoutAndTheBeginReport) {
    // The packed size is fixed to the byte for each pointer width, with Message at offset 22, so
    // any change to the field order or packing fails here.
    EXPECT_EQ(sizeof(THttpDownloadInfo), sizeof(void*) == 8 ? 84u : 80u);
    EXPECT_EQ(offsetof(THttpDownloadInfo, Message), 22u);
    // The begin report has Reserved 1, ResultCode -1, all counters 0, zero-valued texts for time
    // and speed, and no message.
    const THttpDownloadInfo Info = MakeDownloadInfo(dsBegin, 42);
    // The fields are packed: compared as copies (a reference to a misaligned field is undefined).
    EXPECT_EQ(std::uint8_t{Info.Reserved}, 1);
    EXPECT_EQ(THttpDownloadStatus{Info.Status}, dsBegin);
    EXPECT_EQ(std::int32_t{Info.Tag}, 42);
    EXPECT_EQ(std::int32_t{Info.ResultCode}, -1);
    EXPECT_EQ(std::int64_t{Info.Position}, 0);
    EXPECT_EQ(std::int64_t{Info.Size}, 0);
    EXPECT_EQ(std::int64_t{Info.Speed}, 0);
    EXPECT_EQ(std::int64_t{Info.RemainTime}, 0);
    EXPECT_EQ(Info.RemainTimeText.Str(), "00:00:00");
    EXPECT_EQ(Info.SpeedText.Str(), "0.00B/s");
    EXPECT_EQ(static_cast<const char*>(Info.Message), nullptr);

    // Counted texts are cut to 16 bytes on a character boundary.
    TShortString16 S;
    // Five characters of 3 bytes each make 15 bytes, which fits, so nothing is cut.
    S.Assign("大于999天...");
    EXPECT_EQ(S.Length, 15); // UTF-8: three bytes per Chinese character
    // 20 ASCII bytes are cut to the first 16.
    S.Assign("12345678901234567890");
    EXPECT_EQ(S.Str(), "1234567890123456");
    // Six characters need 18 bytes. The sixth would end past byte 16, so the cut falls after the
    // fifth, at 15 bytes, and never splits a character.
    S.Assign("一二三四五六"); // 18 bytes: five characters fit
    EXPECT_EQ(S.Str(), "一二三四五");
}

// Debug builds check the thread contract: while a call runs on one thread, the client belongs to it, and
// another thread that changes a setting meanwhile fails an assertion. Release builds do not check.
TEST(HttpClientDeathTest, AnotherThreadDuringACallIsCaught) {
#ifdef NDEBUG
    GTEST_SKIP() << "the thread contract is checked in debug builds";
#else
    // The threadsafe style re-runs the test binary for the death case, which suits a test that
    // starts its own threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TTempDir Dir;
    const std::string Target = Dir.File("f.exe");
    const auto UseFromAnotherThreadDuringACall = [&] {
        auto Client = std::make_shared<THttpClient>();
        // The download to port 1 fails, but the callback still sees dsBegin first, while
        // DownloadFile is running on this thread.
        Client->DownloadFile(
            "http://127.0.0.1:1/f.exe", Target,
            [&](const THttpDownloadInfo& Info, bool&) {
                if (Info.Status == dsBegin) {
                    // A setter called from a second thread while the call runs must hit the debug
                    // assertion. join keeps the callback waiting until that thread ends.
                    std::thread([&] { Client->SetTimeOut(5); }).join();
                }
            },
            0, nullptr);
    };
    // The second argument is matched against the dying process's error output.
    EXPECT_DEATH(UseFromAnotherThreadDuringACall(), "belongs to the thread of a running call");
    // The same thread may use it during the call, and another thread after it.
    auto Client = std::make_shared<THttpClient>();
    // A setter called from inside the callback, on the calling thread, must not trip the check.
    Client->DownloadFile(
        "http://127.0.0.1:1/f.exe", Target, [&](const THttpDownloadInfo&, bool&) { Client->SetTimeOut(5); },
        0, nullptr);
    // Once DownloadFile has returned, the client no longer belongs to that thread, so another
    // thread may change it.
    std::thread([&] { Client->SetTimeOut(6); }).join();
    EXPECT_EQ(Client->GetTimeOut(), 6);
#endif
}
