// The Win32 user-interface loop that the transfer hand-off (appcore/TransferHandOff.h) runs a transfer in: a
// message posted to a hidden window wakes the thread, a message loop with a 50 ms thread timer waits, and a
// quit of the program (WM_QUIT) is served on, without ending, until the transfer has ended.
#pragma once

#include "appcore/UiLoop.h"
#include "winui/MessageLoop.h"

class TWin32UiLoop final : public IUiLoop {
public:
    // Made on the user-interface thread, which then runs RunUntil.
    TWin32UiLoop();
    TWin32UiLoop(const TWin32UiLoop&) = delete;
    TWin32UiLoop& operator=(const TWin32UiLoop&) = delete;

    void Wake() override;
    void RunUntil(const TLoopHooks& Hooks) override;

private:
    const TLoopHooks* FHooks = nullptr; // the running loop's; none between loops
    winui::TUiWaker FWaker;
};
