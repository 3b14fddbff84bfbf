// The program's start without a process of its own: the folders and the log come first, then an argument
// ends the start silently, then a log that could not be made ends it with the failure told, then the lock.
// tests/program starts the built program for the same rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appcore/StartUp.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

namespace {

class StartUpTest : public ::testing::Test {
protected:
    // The program in a folder of its own; the log writer and the lock recorded and answered as told.
    TStartSeams Seams() {
        TStartSeams seams;
        seams.Folders.ProgramDir = FRoot.File("prog") + "/";
        seams.Folders.UserStateDir = FRoot.File("state");
        seams.Folders.UserDownloadDir = FRoot.File("Downloads");
        platform::ForceDirectories(seams.Folders.ProgramDir);
        seams.CreateLog = [this](const std::string& LogDir) {
            FSteps.push_back("log " + LogDir);
            return FLogError;
        };
        seams.TakeInstanceLock = [this](const std::string& Name) {
            FSteps.push_back("lock " + Name);
            return FLockAnswer;
        };
        return seams;
    }

    testsupport::TTempDir FRoot;
    std::vector<std::string> FSteps;
    std::string FLogError;
    int FLockAnswer = 0;
};

TEST_F(StartUpTest, TheFirstInstanceRunsWithItsFoldersItsLogAndTheLock) {
    const TStart start = StartProgram({"keltrima"}, Seams());
    EXPECT_EQ(start.Outcome, TStartOutcome::Run);
    EXPECT_EQ(start.Folders.SaveDir, FRoot.File("prog") + "/Keltrima/");
    EXPECT_EQ(FSteps, (std::vector<std::string>{"log " + FRoot.File("prog") + "/Keltrima/Log/",
                                                "lock Travoline_SD"}));
}

TEST_F(StartUpTest, AnyFirstArgumentEndsSilentlyAfterTheLogFolderAndBeforeTheLock) {
    for (const std::string argument : {"x", "-platform", "--help", "中文", " "}) {
        SCOPED_TRACE(argument);
        FSteps.clear();
        const TStart start = StartProgram({"keltrima", argument}, Seams());
        EXPECT_EQ(start.Outcome, TStartOutcome::EndSilently);
        EXPECT_EQ(start.ExitCode(), 0);
        EXPECT_EQ(FSteps, std::vector<std::string>{"log " + FRoot.File("prog") + "/Keltrima/Log/"});
        platform::TFileAttributeData folder;
        EXPECT_TRUE(platform::GetFileAttributesEx(FRoot.File("prog") + "/Keltrima/Log", folder) &&
                    folder.IsDirectory);
    }
    // An empty first argument is no argument.
    EXPECT_EQ(StartProgram({"keltrima", ""}, Seams()).Outcome, TStartOutcome::Run);
    // Even without any folder for the log, an argument ends the start silently.
    FRoot.Write("prog2", "a file");
    FRoot.Write("state2", "a file");
    TStartSeams nowhere = Seams();
    nowhere.Folders.ProgramDir = FRoot.File("prog2") + "/";
    nowhere.Folders.UserStateDir = FRoot.File("state2");
    EXPECT_EQ(StartProgram({"keltrima", "x"}, nowhere).Outcome, TStartOutcome::EndSilently);
}

TEST_F(StartUpTest, ASecondInstanceEndsSilentlyAndAnotherLockFailureRuns) {
    FLockAnswer = 183;
    TStart start = StartProgram({"keltrima"}, Seams());
    EXPECT_EQ(start.Outcome, TStartOutcome::EndSilently);
    EXPECT_EQ(start.ExitCode(), 0);
    FLockAnswer = 13; // the lock's file could not be opened: this one runs as the first
    start = StartProgram({"keltrima"}, Seams());
    EXPECT_EQ(start.Outcome, TStartOutcome::Run);
}

TEST_F(StartUpTest, ALogThatCannotBeMadeIsToldWithTheFoldersTried) {
    {
        SCOPED_TRACE("no folder takes the log");
        FRoot.Write("prog/Keltrima", "in the way");
        FRoot.Write("state", "in the way");
        const TStart start = StartProgram({"keltrima"}, Seams());
        EXPECT_EQ(start.Outcome, TStartOutcome::FailedToStart);
        EXPECT_EQ(start.ExitCode(), 1);
        EXPECT_EQ(start.FailureMessage, "程序初始化失败：日志路径错误，日志类对象不能被创建");
        EXPECT_EQ(start.FailureDetail, "无法创建或写入日志文件夹：\n" + FRoot.File("prog") +
                                           "/Keltrima/Log/\n" + FRoot.File("state") + "/Keltrima/Log/");
        EXPECT_TRUE(FSteps.empty()) << "neither a log writer nor the lock was tried";
    }
    {
        SCOPED_TRACE("a folder was made, but the log writer failed there");
        testsupport::TTempDir other;
        TStartSeams seams = Seams();
        seams.Folders.ProgramDir = other.Path() + "/";
        FLogError = "日志路径错误，日志类对象不能被创建";
        FSteps.clear();
        const TStart start = StartProgram({"keltrima"}, seams);
        EXPECT_EQ(start.Outcome, TStartOutcome::FailedToStart);
        EXPECT_EQ(start.FailureDetail, "无法创建或写入日志文件夹：\n" + other.Path() + "/Keltrima/Log/");
        EXPECT_EQ(FSteps, std::vector<std::string>{"log " + other.Path() + "/Keltrima/Log/"});
    }
}

} // namespace
