// What a front end lends the transfer hand-off (appcore/TransferHandOff.h): its user-interface thread's loop,
// and a way to wake that thread from another one. Qt: a posted event and a QEventLoop with a QTimer; Win32:
// PostMessage and a message loop with SetTimer.
#pragma once

#include <functional>

// How often the loop ticks while a transfer runs.
inline constexpr int KUiLoopTickMs = 50;

struct TLoopHooks {
    // True once the loop may end; asked after every Serve and Tick.
    std::function<bool()> Done;
    // Runs on the user-interface thread after every Wake (one call may serve several wakes).
    std::function<void()> Serve;
    // Runs on the user-interface thread every KUiLoopTickMs milliseconds.
    std::function<void()> Tick;
    // Runs once when something else ends the loop (the application quits) before Done; the loop then goes
    // on serving wakes and ticks directly, without a loop of its own, until Done.
    std::function<void()> Interrupted;
};

class IUiLoop {
public:
    virtual ~IUiLoop() = default;

    // Any thread: makes the user-interface thread call the running loop's Serve soon. Called with the
    // hand-off's lock held, so it must post and return, never wait for that thread. A wake that arrives when
    // no loop runs is dropped.
    virtual void Wake() = 0;
    // The user-interface thread: runs its loop (windows keep painting and taking input, modal windows
    // included) until Hooks.Done() answers true, calling the hooks as they say.
    virtual void RunUntil(const TLoopHooks& Hooks) = 0;
};
