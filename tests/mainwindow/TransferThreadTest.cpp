// The transfer hand-off in the Qt loop (forms/f_UiLoop): reports answered on the user-interface thread, a
// stop that reaches a transfer that makes no reports by the loop's tick, and no return before the worker has
// ended, even when something quits the event loops. The hand-off's own rules run over a plain loop in
// tests/appcore.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include "appcore/TransferHandOff.h"
#include "forms/f_UiLoop.h"
#include "tests/appcore/HandOffCases.h"

namespace {

TEST(TransferThreadTest, ReportsAreAnsweredOnTheCallingThreadAndStopGoesBack) {
    TQtUiLoop loop;
    ExpectReportsAnsweredOnTheLoopsThreadAndStopGoingBack(loop);
}

TEST(TransferThreadTest, AStopReachesATransferThatWaitsWithoutReports) {
    TQtUiLoop loop;
    ExpectAStopReachingATransferThatWaitsWithoutReports(loop);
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
