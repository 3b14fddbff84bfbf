// Pixel density. The layouts are written in pixels at 96 dpi; a window of the front end is per-monitor
// dpi aware (version 2, from the manifest) and scales them itself to the dpi of the monitor it is on.
#pragma once

#include "winui/Win32.h"

namespace winui {

inline constexpr int DesignDpi = 96;

// A length of the layout (pixels at 96 dpi) at the given dpi, rounded to the nearest pixel.
inline int Scale(int length, int dpi) {
    return ::MulDiv(length, dpi, DesignDpi);
}
// A rectangle of the layout at the given dpi: its corner and its size scaled, so that neighbours stay
// neighbours.
RECT ScaleRect(const RECT& layout, int dpi);

// The dpi of the window's monitor, else the system's (Windows 10 and later).
int DpiOf(HWND window);
// The dpi of the monitor that holds the point (screen pixels), for a window that does not exist yet.
int DpiAt(POINT point);

} // namespace winui
