// Dragging a borderless window by its banner or title bar: the system's own move with the mouse.
#pragma once

#include "winui/Win32.h"

namespace winui {

// The system commands the windows drag with: "move with the mouse" as the main window and the failure
// prompt send it (0xF012), and as the message box sends it (0xF017).
inline constexpr WPARAM SysCommandDragMove = 0xF012;
inline constexpr WPARAM SysCommandMove = 0xF017;

// Call from a press of any mouse button on a part of the window: releases the mouse capture and sends the
// top-level window the system command, whose loop moves the window until the button is released.
void DragWindow(HWND partOfWindow, WPARAM command = SysCommandDragMove);

} // namespace winui
