// The daily log file against real files in a temporary folder standing for the program's folder: its folder
// and name, its lines and tags, its hold against other writers, and the echo and encoding a front end adds.
// The echo into Qt's widgets is tested in tests/log.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "appcore/f_Logger.h"
#include "platform/FileSystem.h"
#include "platform/LocalTime.h"
#include "tests/support/TempDir.h"

#ifdef _WIN32
#include "platform/win32/WindowsApi.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

using testsupport::ReadFile;
using testsupport::TTempDir;

namespace {

platform::TSystemTime At(int Year, int Month, int Day, int Hour, int Minute, int Second, int Ms) {
    platform::TSystemTime When;
    When.Year = static_cast<std::uint16_t>(Year);
    When.Month = static_cast<std::uint16_t>(Month);
    When.Day = static_cast<std::uint16_t>(Day);
    When.Hour = static_cast<std::uint16_t>(Hour);
    When.Minute = static_cast<std::uint16_t>(Minute);
    When.Second = static_cast<std::uint16_t>(Second);
    When.Milliseconds = static_cast<std::uint16_t>(Ms);
    return When;
}

// A logger whose clock the test sets.
class TClockedLogger : public TLogger {
public:
    using TLogger::TLogger;
    platform::TSystemTime FNow = At(2024, 3, 5, 9, 5, 3, 7);

protected:
    platform::TSystemTime Now() const override { return FNow; }
};

// What an echo was shown; it raises when told to.
struct TShown {
    std::string Stamp;
    std::string Message;
    std::int32_t Level;
};
class TRecordingEcho final : public ILogEcho {
public:
    explicit TRecordingEcho(std::vector<TShown>& Shown, bool Raise = false) : FShown(Shown), FRaise(Raise) {}
    void Show(const std::string& Stamp, const std::string& Message, std::int32_t Level) override {
        if (FRaise) {
            throw std::runtime_error("日志容器类型不支持:QLabel");
        }
        FShown.push_back({Stamp, Message, Level});
    }

private:
    std::vector<TShown>& FShown;
    bool FRaise;
};

bool IsFolder(const std::string& Path) {
    platform::TFileAttributeData Data;
    return platform::GetFileAttributesEx(Path, Data) && Data.IsDirectory;
}

// An open of the file that holds it against every other: what another program holding the file looks like.
class THeldFile {
public:
    explicit THeldFile(const std::string& Path) {
#ifdef _WIN32
        FHandle = ::CreateFileA(Path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(FHandle, INVALID_HANDLE_VALUE) << Path;
#else
        FFd = ::open(Path.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(FFd, 0) << Path;
        EXPECT_EQ(::flock(FFd, LOCK_EX | LOCK_NB), 0);
#endif
    }
    ~THeldFile() {
#ifdef _WIN32
        if (FHandle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(FHandle);
        }
#else
        if (FFd >= 0) {
            ::close(FFd);
        }
#endif
    }
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;

    // True when no other open held the file against this one.
    bool Held() const {
#ifdef _WIN32
        return FHandle != INVALID_HANDLE_VALUE;
#else
        return FFd >= 0;
#endif
    }

    // Whether an exclusive hold can be had now, while others may hold the file.
    static bool CanHold(const std::string& Path) {
#ifdef _WIN32
        const HANDLE Handle =
            ::CreateFileA(Path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (Handle == INVALID_HANDLE_VALUE) {
            return false;
        }
        ::CloseHandle(Handle);
        return true;
#else
        const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
        const bool Held = Fd >= 0 && ::flock(Fd, LOCK_EX | LOCK_NB) == 0;
        if (Fd >= 0) {
            ::close(Fd);
        }
        return Held;
#endif
    }

private:
#ifdef _WIN32
    HANDLE FHandle = INVALID_HANDLE_VALUE;
#else
    int FFd = -1;
#endif
};

class LogFileTest : public ::testing::Test {
protected:
    TTempDir FTemp;
    std::string FProgramDir = FTemp.Path();
    // The program file the logger names its files after; it need not exist.
    std::string FProgram = FProgramDir + "/setup.exe";
    std::string FDefaultFolder = FProgramDir + "/Keltrima/Log/";

    std::string LogFile(const char* Date = "20240305") const {
        return FDefaultFolder + "setup_" + Date + ".log";
    }
};

TEST_F(LogFileTest, EmptyFolderMeansKeltrimaLogBesideTheProgramAndNoFileUntilTheFirstWrite) {
    for (const std::string& folder : {std::string(), std::string(" \t\r\n")}) {
        SCOPED_TRACE("folder \"" + folder + "\"");
        {
            TClockedLogger logger(nullptr, folder, FProgram);
            EXPECT_EQ(logger.GetFolder(), FDefaultFolder);
            ASSERT_TRUE(IsFolder(FDefaultFolder));
            EXPECT_FALSE(platform::PathExists(LogFile()));
            EXPECT_EQ(logger.GetFileName(), "");

            logger.Write("下载失败dsFail： 发送下载请求失败!", llInformation);
            EXPECT_EQ(logger.GetFileName(), "setup_20240305.log");
            // Read while the logger still holds the file: the line went to the system at once.
            EXPECT_EQ(ReadFile(LogFile()),
                      "09:05:03.007 [Information] 下载失败dsFail： 发送下载请求失败!\r\n");
        }
        EXPECT_TRUE(platform::DeleteFile(LogFile()));
    }
}

TEST_F(LogFileTest, TheFirstWriteFixesTheFileAlsoPastMidnightAndANewRunStartsItsOwnDay) {
    {
        TClockedLogger logger(nullptr, "", FProgram);
        logger.FNow = At(2024, 3, 5, 23, 59, 59, 999);
        logger.Write("first", llInformation);
        logger.FNow = At(2024, 3, 6, 0, 0, 0, 1);
        logger.Write("second", llInformation);
        EXPECT_EQ(ReadFile(LogFile()),
                  "23:59:59.999 [Information] first\r\n00:00:00.001 [Information] second\r\n");
        EXPECT_FALSE(platform::PathExists(LogFile("20240306")));
    }
    TClockedLogger nextRun(nullptr, "", FProgram);
    nextRun.FNow = At(2024, 3, 6, 8, 0, 0, 0);
    nextRun.Write("next run", llInformation);
    EXPECT_EQ(ReadFile(LogFile("20240306")), "08:00:00.000 [Information] next run\r\n");
    // The earlier file is only ever appended to, never touched by a later run.
    EXPECT_EQ(ReadFile(LogFile()),
              "23:59:59.999 [Information] first\r\n00:00:00.001 [Information] second\r\n");
}

TEST_F(LogFileTest, LevelTagsAndTheEcho) {
    struct TCase {
        std::int32_t Level;
        const char* Line; // nullptr: nothing reaches the file
    };
    const TCase cases[] = {
        {0, "09:05:03.007 [Information] m\r\n"},
        {1, "09:05:03.007 [Notice] m\r\n"},
        {2, "09:05:03.007 [Warning] m\r\n"},
        {3, "09:05:03.007 [Error] m\r\n"},
        {4, "09:05:03.007 m\r\n"},
        {7, "09:05:03.007 m\r\n"},
        {-1, nullptr},
        {INT32_MIN, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.Level));
        TTempDir dir;
        std::vector<TShown> shown;
        TClockedLogger logger(std::make_unique<TRecordingEcho>(shown), dir.Path() + "/", FProgram);
        logger.Write("m", c.Level);
        // Every level is shown, without its tag.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].Stamp, "2024/03/05 09:05:03.007");
        EXPECT_EQ(shown[0].Message, "m");
        EXPECT_EQ(shown[0].Level, c.Level);
        if (c.Line != nullptr) {
            EXPECT_EQ(ReadFile(dir.File("setup_20240305.log")), c.Line);
        } else {
            EXPECT_FALSE(platform::PathExists(dir.File("setup_20240305.log")));
            EXPECT_EQ(logger.GetFileName(), "");
        }
    }
}

TEST_F(LogFileTest, AnEchoThatRaisesKeepsTheLineFromTheFile) {
    std::vector<TShown> shown;
    TClockedLogger logger(std::make_unique<TRecordingEcho>(shown, true), "", FProgram);
    EXPECT_THROW(logger.Write("lost", llInformation), std::runtime_error);
    EXPECT_FALSE(platform::PathExists(LogFile()));
    EXPECT_EQ(logger.GetFileName(), "");
}

TEST_F(LogFileTest, TheEncodingMakesTheBytesOfTheWholeLine) {
    TClockedLogger logger(nullptr, "", FProgram, [](const std::string& Line) { return "<" + Line + ">"; });
    logger.Write("编码", llInformation);
    EXPECT_EQ(ReadFile(LogFile()), "<09:05:03.007 [Information] 编码\r\n>");
}

TEST_F(LogFileTest, AFolderWithoutTrailingDelimiterGluesTheFileNameToIt) {
    const std::string folder = FProgramDir + "/logs";
    TClockedLogger logger(nullptr, folder, FProgram);
    EXPECT_TRUE(IsFolder(folder));
    logger.Write("x", llInformation);
    EXPECT_EQ(ReadFile(FProgramDir + "/logssetup_20240305.log"), "09:05:03.007 [Information] x\r\n");
    EXPECT_FALSE(platform::PathExists(folder + "/setup_20240305.log"));
}

// Without a program file given, the running executable names the file, and the local clock dates it.
TEST_F(LogFileTest, TheRunningProgramNamesTheFile) {
    const platform::TSystemTime before = platform::LocalNow();
    TLogger logger(nullptr, FProgramDir + "/");
    logger.Write("hello", llInformation);
    const platform::TSystemTime after = platform::LocalNow();
    const std::string name = logger.GetFileName();
    EXPECT_TRUE(name == LogFileName("keltrima_appcore_tests", before) ||
                name == LogFileName("keltrima_appcore_tests", after))
        << name;
    EXPECT_TRUE(platform::PathExists(FProgramDir + "/" + name));
}

TEST_F(LogFileTest, AGivenFolderIsCreatedWithItsParents) {
    const std::string folder = FProgramDir + "/a/b/c/";
    TClockedLogger logger(nullptr, folder, FProgram);
    logger.Write("deep", llError);
    EXPECT_EQ(ReadFile(folder + "setup_20240305.log"), "09:05:03.007 [Error] deep\r\n");
}

TEST_F(LogFileTest, AFolderThatCannotBeCreatedRaisesThePathError) {
    // A plain file where a parent folder is expected stops root too.
    FTemp.Write("blocker", "not a folder");
    for (const std::string& folder : {FProgramDir + "/blocker/Log/", FProgramDir + "/blocker"}) {
        SCOPED_TRACE(folder);
        try {
            TLogger logger(nullptr, folder, FProgram);
            ADD_FAILURE() << "the logger was created";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "日志路径错误，日志类对象不能被创建");
        }
    }
}

TEST_F(LogFileTest, AFileHeldByAnotherOpenMakesWriteRaiseAndTheNextWriteSucceeds) {
    {
        TClockedLogger earlierRun(nullptr, "", FProgram);
        earlierRun.Write("one", 0);
    }
    TClockedLogger logger(nullptr, "", FProgram);
    {
        THeldFile other(LogFile());
        ASSERT_TRUE(other.Held());
        EXPECT_THROW(logger.Write("lost", 0), std::system_error);
        EXPECT_EQ(logger.GetFileName(), "setup_20240305.log");
    }
    logger.Write("two", 0);
    // While the logger has the file open, nobody else can hold it exclusively.
    EXPECT_FALSE(THeldFile::CanHold(LogFile()));
    logger.Write("three", 0);
    EXPECT_EQ(ReadFile(LogFile()), "09:05:03.007 [Information] one\r\n09:05:03.007 [Information] two\r\n"
                                   "09:05:03.007 [Information] three\r\n");
}

// A file this logger has just created is its own until its next line reopens it with sharing.
TEST_F(LogFileTest, AFreshlyCreatedFileIsHeldExclusivelyUntilTheNextLine) {
    TClockedLogger first(nullptr, "", FProgram);
    TClockedLogger second(nullptr, "", FProgram);
    first.Write("created", 0);
    EXPECT_THROW(second.Write("refused", 0), std::system_error);
    first.Write("shared now", 0);
    second.Write("allowed", 0);
    first.Write("both", 0);
    EXPECT_EQ(ReadFile(LogFile()),
              "09:05:03.007 [Information] created\r\n09:05:03.007 [Information] shared now\r\n"
              "09:05:03.007 [Information] allowed\r\n09:05:03.007 [Information] both\r\n");
}

TEST_F(LogFileTest, AFileThatCannotBeOpenedRaisesAndTheLoggerTriesAgainNextTime) {
    TClockedLogger logger(nullptr, "", FProgram);
    ASSERT_TRUE(platform::ForceDirectories(LogFile())); // a folder where the file is expected
    EXPECT_THROW(logger.Write("lost", 0), std::system_error);
    std::filesystem::remove(LogFile());
    logger.Write("found", 0);
    EXPECT_EQ(ReadFile(LogFile()), "09:05:03.007 [Information] found\r\n");
}

TEST_F(LogFileTest, AZeroByteCutsTheMessageButKeepsTheLineEnd) {
    std::vector<TShown> shown;
    TClockedLogger logger(std::make_unique<TRecordingEcho>(shown), "", FProgram);
    logger.Write(std::string("before\0after", 12), 0);
    logger.Write("next", 0);
    EXPECT_EQ(ReadFile(LogFile()),
              "09:05:03.007 [Information] before\r\n09:05:03.007 [Information] next\r\n");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].Message, "before");
}

// An echo that logs while it is shown a message re-enters the lock on the same thread.
TEST_F(LogFileTest, WriteMayBeReenteredFromTheEcho) {
    class TNestingEcho final : public ILogEcho {
    public:
        TLogger* Logger = nullptr;
        int Shown = 0;
        void Show(const std::string&, const std::string&, std::int32_t) override {
            if (++Shown == 1) {
                Logger->Write("nested", llNotice);
            }
        }
    };
    auto echo = std::make_unique<TNestingEcho>();
    TNestingEcho* const nesting = echo.get();
    TClockedLogger logger(std::move(echo), "", FProgram);
    nesting->Logger = &logger;
    logger.Write("outer", llInformation);
    EXPECT_EQ(nesting->Shown, 2);
    // The nested message reached the file first: the outer one was still being shown.
    EXPECT_EQ(ReadFile(LogFile()), "09:05:03.007 [Notice] nested\r\n09:05:03.007 [Information] outer\r\n");
}

TEST_F(LogFileTest, LinesFromSeveralThreadsNeverInterleave) {
    TLogger logger(nullptr, "", FProgram);
    const int threads = 4;
    const int lines = 150;
    const std::string payload(300, 'x');
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < lines; ++i) {
                logger.Write(std::to_string(t) + payload, llWarning);
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    const std::string content = ReadFile(FDefaultFolder + logger.GetFileName());
    int count = 0;
    for (std::size_t at = 0; at < content.size(); ++count) {
        const std::size_t end = content.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        const std::string line = content.substr(at, end - at);
        // "hh:nn:ss.zzz [Warning] " + digit + payload
        ASSERT_EQ(line.size(), 23 + 1 + payload.size()) << line;
        EXPECT_EQ(line.substr(12, 11), " [Warning] ");
        EXPECT_EQ(line.substr(24), payload);
        at = end + 2;
    }
    EXPECT_EQ(count, threads * lines);
}

} // namespace
