// The user-interface thread's message loop, in the pieces the windows and the transfer hand-off need:
// handling one message with the dialog keys (Tab, Enter, Space, Esc, the mnemonics), pumping what is
// pending, running the loop until something is done with a steady tick, and waking the thread from another.
#pragma once

#include "winui/Handles.h"

#include <functional>

namespace winui {

// Sent to a top-level window with a key's MSG* (wParam) before its controls see the key; a window that
// takes the key (the message box's Esc) answers TRUE.
inline constexpr UINT WM_PREVIEWKEY = WM_APP + 0x4B0;

// Handles one message taken from the queue: keys first to their top-level window (WM_PREVIEWKEY), then to
// its dialog keys (IsDialogMessage, for windows whose controls take part in Tab), else translated and
// dispatched.
void HandleMessage(MSG& message);
// Handles every message waiting, without waiting for more. False when WM_QUIT was among them (it is
// posted again, for the outermost loop).
bool PumpPendingMessages();
// Runs the message loop until done() answers true; done is asked after each message and at least every
// tick milliseconds (a timer of the thread), and onTick runs at each tick. False when WM_QUIT ended it
// (posted again, for the outermost loop).
bool RunLoopUntil(const std::function<bool()>& done, UINT tick = 50,
                  const std::function<void()>& onTick = {});

// Waits up to wait milliseconds for a message, then handles every message waiting but WM_QUIT, which stays
// in the queue: for serving a window on after the loop was asked to end.
void PumpAllButQuit(UINT wait);

// Wakes the user-interface thread from any thread: each Wake() posts a message to a hidden message-only
// window of the thread that made the waker, which runs onWake there. Make and destroy it on that thread.
class TUiWaker {
public:
    explicit TUiWaker(std::function<void()> onWake);
    ~TUiWaker();
    TUiWaker(const TUiWaker&) = delete;
    TUiWaker& operator=(const TUiWaker&) = delete;

    // Thread-safe; false when the message could not be posted (the window is gone or the queue is full).
    bool Wake() const;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::function<void()> FOnWake;
    TWindowHandle FWindow;
};

} // namespace winui
