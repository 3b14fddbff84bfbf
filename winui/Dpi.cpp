/*
 * Turns 96-dpi layout values into monitor pixels and finds the dpi to use, falling back to the
 * system dpi when a window or monitor reports none.
 */
#include "winui/Dpi.h"

#include <shellscalingapi.h>

namespace winui {

RECT ScaleRect(const RECT& layout, int dpi) {
    const int left = Scale(layout.left, dpi);
    const int top = Scale(layout.top, dpi);
    // Right and bottom come from the scaled corner plus the scaled size, so the scaled width
    // always equals Scale of the layout width.
    return RECT{left, top, left + Scale(layout.right - layout.left, dpi),
                top + Scale(layout.bottom - layout.top, dpi)};
}

int DpiOf(HWND window) {
    const UINT dpi = window ? ::GetDpiForWindow(window) : 0;
    return dpi > 0 ? static_cast<int>(dpi) : static_cast<int>(::GetDpiForSystem());
}

int DpiAt(POINT point) {
    UINT x = 0;
    UINT y = 0;
    const HMONITOR monitor = ::MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    if (SUCCEEDED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x > 0)
        return static_cast<int>(x);
    return static_cast<int>(::GetDpiForSystem());
}

} // namespace winui
