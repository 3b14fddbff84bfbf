// A user-interface loop over the standard library alone, for the tests of the hand-off and the workflow: the
// thread that runs RunUntil is the "user-interface thread". Tests may post actions that run there between
// wakes, and end the loop from outside as an application's quit does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "appcore/UiLoop.h"

class TStdUiLoop final : public IUiLoop {
public:
    void Wake() override {
        const std::lock_guard<std::mutex> Lock(FMutex);
        FWoken = true;
        FChanged.notify_one();
    }

    void RunUntil(const TLoopHooks& Hooks) override {
        using Clock = std::chrono::steady_clock;
        const auto Tick = std::chrono::milliseconds(KUiLoopTickMs);
        auto NextTick = Clock::now() + Tick;
        bool Interrupted = false;
        ++FRuns;
        while (!Hooks.Done()) {
            std::unique_lock<std::mutex> Lock(FMutex);
            FChanged.wait_until(Lock, NextTick,
                                [&] { return FWoken || !FPosted.empty() || (FQuit && !Interrupted); });
            const bool Woken = std::exchange(FWoken, false);
            const std::vector<std::function<void()>> Posted = std::exchange(FPosted, {});
            const bool Quit = FQuit && !Interrupted;
            Lock.unlock();
            for (const auto& Action : Posted) {
                Action();
            }
            if (Quit) {
                Interrupted = true;
                Hooks.Interrupted();
            }
            if (Woken) {
                Hooks.Serve();
            }
            if (Clock::now() >= NextTick) {
                Hooks.Tick();
                NextTick += Tick;
            }
        }
    }

    // Runs Action on the loop's thread, the next time the loop runs.
    void Post(std::function<void()> Action) {
        const std::lock_guard<std::mutex> Lock(FMutex);
        FPosted.push_back(std::move(Action));
        FChanged.notify_one();
    }
    // Ends every loop from outside, now and later, as an application's quit does.
    void Quit() {
        const std::lock_guard<std::mutex> Lock(FMutex);
        FQuit = true;
        FChanged.notify_one();
    }
    // How many loops ran (on the loop's thread only).
    int Runs() const { return FRuns; }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FWoken = false;
    bool FQuit = false;
    std::vector<std::function<void()>> FPosted;
    int FRuns = 0;
};
