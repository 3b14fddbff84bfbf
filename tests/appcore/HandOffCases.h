// Cases of the transfer hand-off that every user-interface loop must pass: run here over the plain loop of
// the standard library, and in tests/mainwindow over the Qt loop.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "appcore/TransferHandOff.h"

// A hundred reports, each answered on the thread that runs the loop; the answer to the 42nd stops the
// transfer, which returns the position it stopped at.
inline void ExpectReportsAnsweredOnTheLoopsThreadAndStopGoingBack(IUiLoop& Loop) {
    const std::thread::id uiThread = std::this_thread::get_id();
    std::thread::id transferThread;
    int reports = 0;
    bool allOnUi = true;
    const int result = RunTransfer(
        Loop,
        [&](const THttpDownloadCallback& Relay, const TStopCheck&) {
            transferThread = std::this_thread::get_id();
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
            allOnUi = allOnUi && std::this_thread::get_id() == uiThread;
            ++reports;
            Stop = Info.Position == 41;
        },
        nullptr);
    EXPECT_EQ(result, 41);
    EXPECT_EQ(reports, 42);
    EXPECT_TRUE(allOnUi);
    EXPECT_NE(transferThread, uiThread);
}

// A stop the user wants from a moment on: asked on the loop's thread, it answers true from Delay after it was
// made, and tells how long ago it first did.
class TStopWantedAfter {
public:
    explicit TStopWantedAfter(std::chrono::milliseconds Delay)
        : FFrom(std::chrono::steady_clock::now() + Delay) {}
    bool operator()() {
        if (!FWanted && std::chrono::steady_clock::now() >= FFrom) {
            FWanted = true;
            FWantedAt = std::chrono::steady_clock::now();
        }
        return FWanted;
    }
    std::chrono::steady_clock::duration SinceWanted() const {
        return std::chrono::steady_clock::now() - FWantedAt;
    }

private:
    std::chrono::steady_clock::time_point FFrom;
    std::chrono::steady_clock::time_point FWantedAt;
    bool FWanted = false;
};

// As a client waiting for a silent server: no report comes, only the stop check is asked between short
// waits. A stop wanted on the loop's thread 200 ms in reaches it by the loop's tick within moments.
inline void ExpectAStopReachingATransferThatWaitsWithoutReports(IUiLoop& Loop) {
    using std::chrono::steady_clock;
    TStopWantedAfter stopWanted(std::chrono::milliseconds(200));
    std::atomic<bool> stopSeen{false};
    const int result = RunTransfer(
        Loop,
        [&](const THttpDownloadCallback&, const TStopCheck& StopCheck) {
            const auto giveUp = steady_clock::now() + std::chrono::seconds(20);
            while (!StopCheck() && steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            stopSeen = StopCheck();
            return 1;
        },
        [](const THttpDownloadInfo&, bool&) {}, nullptr, std::ref(stopWanted));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(stopSeen);
    EXPECT_LT(stopWanted.SinceWanted(), std::chrono::seconds(1));
}
