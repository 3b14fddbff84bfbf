/*
 * Starts the system's mouse-driven move of the top-level window that contains the pressed part.
 */
#include "winui/WindowDrag.h"

namespace winui {

void DragWindow(HWND partOfWindow, WPARAM command) {
    const HWND window = ::GetAncestor(partOfWindow, GA_ROOT);
    if (!window)
        return;
    ::ReleaseCapture();
    ::SendMessageW(window, WM_SYSCOMMAND, command, 0);
}

} // namespace winui
