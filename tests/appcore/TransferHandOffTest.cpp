// The transfer hand-off over a loop of the standard library: reports answered on the loop's thread, errors
// carried back into the transfer, a stop that reaches a transfer that makes no reports, and no return before
// the worker has ended, even when something ends the loop from outside.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "HandOffCases.h"
#include "StdUiLoop.h"
#include "appcore/TransferHandOff.h"
#include "public/HttpClientImpl.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnansweredPort.h"

namespace {

using std::chrono::steady_clock;

TEST(TransferHandOffTest, ReportsAreAnsweredOnTheLoopsThreadAndStopGoesBack) {
    TStdUiLoop loop;
    ExpectReportsAnsweredOnTheLoopsThreadAndStopGoingBack(loop);
    EXPECT_EQ(loop.Runs(), 1);
}

TEST(TransferHandOffTest, AnErrorOfTheReportHandlerIsRaisedInsideTheTransfer) {
    TStdUiLoop loop;
    std::string caught;
    const int result = RunTransfer(
        loop,
        [&](const THttpDownloadCallback& Relay, const TStopCheck&) {
            THttpDownloadInfo info;
            bool stop = false;
            try {
                Relay(info, stop);
            } catch (const std::exception& Error) {
                caught = Error.what();
                return 7;
            }
            return 0;
        },
        [](const THttpDownloadInfo&, bool&) { throw std::runtime_error("日志文件被占用"); }, nullptr);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(caught, "日志文件被占用");
}

TEST(TransferHandOffTest, ATransferThatRaisesHasFailed) {
    TStdUiLoop loop;
    const int result = RunTransfer(
        loop,
        [](const THttpDownloadCallback&, const TStopCheck&) -> int { throw std::runtime_error("lost"); },
        [](const THttpDownloadInfo&, bool&) {}, nullptr);
    EXPECT_EQ(result, -1);
}

TEST(TransferHandOffTest, AStopReachesATransferThatWaitsWithoutReports) {
    TStdUiLoop loop;
    ExpectAStopReachingATransferThatWaitsWithoutReports(loop);
}

TEST(TransferHandOffTest, TheStopEndsADownloadThatConnectsToASilentServer) {
    // As the window runs it: the client on the worker with the hand-off's stop check, connecting to a port
    // that never answers (its connect time-out is a minute); the stop comes from the loop's thread.
    testsupport::TUnansweredPort silent;
    testsupport::TTempDir dir;
    TStdUiLoop loop;
    TStopWantedAfter stopWanted(std::chrono::milliseconds(300));
    std::string statuses;
    const int result = RunTransfer(
        loop,
        [&](const THttpDownloadCallback& Relay, const TStopCheck& StopCheck) {
            auto client = std::make_shared<THttpClient>();
            client->SetResume(true);
            client->SetStopCheck(StopCheck);
            return client->DownloadFile("http://127.0.0.1:" + std::to_string(silent.Port()) + "/f.exe",
                                        dir.File("f.exe"), Relay, 0, nullptr);
        },
        [&](const THttpDownloadInfo& Info, bool&) { statuses += "BPEFX"[Info.Status]; }, nullptr,
        std::ref(stopWanted));
    const auto latency = stopWanted.SinceWanted();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(statuses, "BE");
    EXPECT_LT(latency, std::chrono::seconds(1));
    std::printf("stop latency while connecting: %.0f ms\n",
                std::chrono::duration<double, std::milli>(latency).count());
}

TEST(TransferHandOffTest, ALoopEndedFromOutsideStillWaitsForTheWorker) {
    // As in the program: something ends the loop (an application quit) while the worker is busy. The worker
    // is told to stop, its later reports are still answered, and the call returns only after it has ended.
    TStdUiLoop loop;
    std::atomic<bool> workerDone{false};
    int interrupted = 0;
    bool stopAsked = false;
    loop.Post([&] { loop.Quit(); });
    const int result = RunTransfer(
        loop,
        [&](const THttpDownloadCallback& Relay, const TStopCheck& StopCheck) {
            const auto giveUp = steady_clock::now() + std::chrono::seconds(10);
            while (!StopCheck() && steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            THttpDownloadInfo info; // a report after the end of the loop is still answered
            bool stop = false;
            Relay(info, stop);
            workerDone = true;
            return stop ? 5 : 6;
        },
        [&](const THttpDownloadInfo&, bool& Stop) { Stop = stopAsked; },
        [&] {
            ++interrupted;
            stopAsked = true;
        },
        [&] { return stopAsked; });
    EXPECT_TRUE(workerDone);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(interrupted, 1);
}

} // namespace
