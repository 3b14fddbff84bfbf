// The taskbar button of a window: the progress of a download on it (ITaskbarList3), and flashing it when
// something ends while the window is minimised. Where the system has no such button (no taskbar, Wine),
// the calls do nothing. COM must be initialised on the thread.
#pragma once

#include "winui/Handles.h"

#include <shobjidl.h>

namespace winui {

class TTaskbarProgress {
public:
    explicit TTaskbarProgress(HWND window);

    // done of total, shown as a normal progress; a total of 0 or less shows a busy button.
    void SetProgress(long long done, long long total);
    void SetError();
    void Clear();
    bool Available() const { return static_cast<bool>(FTaskbar); }

private:
    HWND FWindow;
    TComPtr<ITaskbarList3> FTaskbar;
};

// Flashes the window's taskbar button until the window comes to the front, when it is minimised now.
void FlashIfMinimised(HWND window);

} // namespace winui
