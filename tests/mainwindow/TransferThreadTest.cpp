// The transfer hand-off in the Qt loop (forms/f_UiLoop): reports answered on the user-interface thread, a
// stop that reaches a transfer that makes no reports by the loop's tick, and no return before the worker has
// ended, even when something quits the event loops. The hand-off's own rules run over a plain loop in
// tests/appcore.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <thread>

#include "appcore/TransferHandOff.h"
#include "forms/f_UiLoop.h"

namespace {

TEST(TransferThreadTest, ReportsAreAnsweredOnTheCallingThreadAndStopGoesBack) {
    TQtUiLoop loop;
    QThread* const uiThread = QThread::currentThread();
    QThread* transferThread = nullptr;
    int reports = 0;
    bool allOnUi = true;
    const int result = RunTransfer(
        loop,
        [&](const THttpDownloadCallback& Relay, const TStopCheck&) {
            transferThread = QThread::currentThread();
            for (int i = 0; i < 100; ++i) {
                THttpDownloadInfo info;
                info.Status = dsProgress;
                info.Position = i;
                bool stop = false;
                Relay(info, stop);
                if (stop) {
                    return static_cast<int>(info.Position);
                }
            }
            return -1;
        },
        [&](const THttpDownloadInfo& Info, bool& Stop) {
            allOnUi = allOnUi && QThread::currentThread() == uiThread;
            ++reports;
            Stop = Info.Position == 41;
        },
        nullptr);
    EXPECT_EQ(result, 41);
    EXPECT_EQ(reports, 42);
    EXPECT_TRUE(allOnUi);
    EXPECT_NE(transferThread, uiThread);
}

TEST(TransferThreadTest, AStopReachesATransferThatWaitsWithoutReports) {
    // As a client waiting for a silent server: no report comes, only the stop check is asked between short
    // waits. The stop requested on the calling thread must reach it within moments.
    TQtUiLoop loop;
    bool stopWanted = false;
    std::chrono::steady_clock::time_point wantedAt;
    QTimer::singleShot(200, [&] {
        stopWanted = true;
        wantedAt = std::chrono::steady_clock::now();
    });
    std::atomic<bool> stopSeen{false};
    const int result = RunTransfer(
        loop,
        [&](const THttpDownloadCallback&, const TStopCheck& StopCheck) {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!StopCheck() && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            stopSeen = StopCheck();
            return 1;
        },
        [](const THttpDownloadInfo&, bool&) {}, nullptr, [&] { return stopWanted; });
    const auto latency = std::chrono::steady_clock::now() - wantedAt;
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(stopSeen);
    EXPECT_LT(latency, std::chrono::seconds(1));
}

TEST(TransferThreadTest, AQuitOfTheEventLoopsWaitsForTheWorker) {
    // As in the program: the transfer runs inside the application's loop, and something quits the application
    // while the worker is busy.
    TQtUiLoop loop;
    std::atomic<bool> workerDone{false};
    bool doneAtReturn = false;
    int interrupted = 0;
    int result = 0;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(50, [] { QCoreApplication::exit(3); });
        result = RunTransfer(
            loop,
            [&](const THttpDownloadCallback& Relay, const TStopCheck&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                THttpDownloadInfo info; // a report after the quit is still answered
                bool stop = false;
                Relay(info, stop);
                workerDone = true;
                return stop ? 5 : 6;
            },
            [](const THttpDownloadInfo&, bool& Stop) { Stop = true; }, [&] { ++interrupted; });
        doneAtReturn = workerDone;
    });
    EXPECT_EQ(QCoreApplication::exec(), 3);
    EXPECT_TRUE(doneAtReturn);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(interrupted, 1);
}

} // namespace
