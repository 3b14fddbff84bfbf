/*
 * Builds a borderless popup on the plain class, takes it over through Attach and keeps its bounds
 * in layout pixels like any control. WindowProc first reflects child notifications, then fills the
 * background, keeps the keyboard UI-state bits and answers WM_QUERYUISTATE from them, restores
 * focus on activation and rescales itself and its descendants on WM_DPICHANGED. ShowModal disables
 * the thread's other visible, enabled windows and runs a loop until Close sets FClosed or the
 * window is destroyed, then enables those same windows again. Close only records the result; the
 * loop notices it.
 */
#include "winui/Form.h"

#include "winui/Dpi.h"
#include "winui/MessageLoop.h"

#include <algorithm>
#include <vector>

namespace winui {

namespace {

// Only the windows this pass disabled are recorded, so exactly those are enabled again.
struct TDisabledWindows {
    HWND Except;
    std::vector<HWND> Windows;
};

BOOL CALLBACK DisableWindow(HWND window, LPARAM list) {
    auto* disabled = reinterpret_cast<TDisabledWindows*>(list);
    // Hidden or already disabled windows are skipped, so they are not enabled afterwards.
    if (window != disabled->Except && ::IsWindowVisible(window) && ::IsWindowEnabled(window)) {
        ::EnableWindow(window, FALSE);
        disabled->Windows.push_back(window);
    }
    return TRUE;
}

// The work area of the window's monitor (screen pixels).
RECT WorkArea(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

} // namespace

TForm::TForm(const std::wstring& title, const RECT& layoutBounds, DWORD exStyle) {
    // The window does not exist yet, so the layout's top-left corner is taken as a screen point to
    // choose a monitor's dpi.
    const int dpi = DpiAt(POINT{layoutBounds.left, layoutBounds.top});
    const RECT at = ScaleRect(layoutBounds, dpi);
    const HWND window = ::CreateWindowExW(
        WS_EX_CONTROLPARENT | exStyle, PlainClass(L"KeltrimaForm"), title.c_str(),
        WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX, at.left, at.top, at.right - at.left,
        at.bottom - at.top, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // The created window's real dpi may differ from the guess; SetBounds places it again at that
    // dpi.
    Attach(window, DpiOf(window));
    SetBounds(layoutBounds.left, layoutBounds.top, layoutBounds.right - layoutBounds.left,
              layoutBounds.bottom - layoutBounds.top);
    FShadow.SetForm(window);
}

TForm::~TForm() {
    FShadow.SetForm(nullptr);
}

void TForm::SetColor(COLORREF color) {
    FColor = color;
    Invalidate();
}

void TForm::SetClientSize(int width, int height) {
    SetBounds(Bounds().left, Bounds().top, width, height);
}

void TForm::CenterOnScreen() {
    const RECT work = WorkArea(Handle());
    const int dpi = Dpi();
    // Computed in screen pixels, then turned back: a 400-wide form at 144 dpi on a 1920-wide area
    // is 600 wide, left 660, stored as 440.
    const int left = work.left + (work.right - work.left - Scale(Width(), dpi)) / 2;
    const int top = work.top + (work.bottom - work.top - Scale(Height(), dpi)) / 2;
    SetBounds(::MulDiv(left, DesignDpi, dpi), ::MulDiv(top, DesignDpi, dpi), Width(), Height());
}

void TForm::KeepOnScreen() {
    const RECT work = WorkArea(Handle());
    const int dpi = Dpi();
    const RECT at = ScaleRect(Bounds(), dpi);
    const auto inside = [](LONG place, LONG size, LONG first, LONG end) {
        // Max is applied last, so a form wider than the area keeps its top-left on it; e.g. left
        // 1800, width 300, area 0..1920 gives 1620.
        return std::max(first, std::min(place, end - size));
    };
    const LONG left = inside(at.left, at.right - at.left, work.left, work.right);
    const LONG top = inside(at.top, at.bottom - at.top, work.top, work.bottom);
    if (left != at.left || top != at.top)
        SetBounds(::MulDiv(left, DesignDpi, dpi), ::MulDiv(top, DesignDpi, dpi), Width(), Height());
}

void TForm::Show() {
    // Cleared so a form closed once can be shown again.
    FClosed = false;
    // Focus marks and mnemonic underlines stay hidden until the keyboard is used in the window (for the
    // controls made by now).
    ::SendMessageW(Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    ::ShowWindow(Handle(), SW_SHOW);
    ::SetForegroundWindow(Handle());
    FShadow.SetShadowVisible(true);
    if (OnShow)
        OnShow();
}

void TForm::Hide() {
    ::ShowWindow(Handle(), SW_HIDE);
}

int TForm::ShowModal() {
    TDisabledWindows disabled{Handle(), {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), &DisableWindow, reinterpret_cast<LPARAM>(&disabled));
    FModalResult = 0;
    Show();
    // The condition holds once Close ran or WM_NCDESTROY cleared the handle.
    RunLoopUntil([this] { return FClosed || !Handle(); });
    // The others back before this one goes, so that the system activates one of them.
    for (const HWND window : disabled.Windows)
        ::EnableWindow(window, TRUE);
    if (Handle())
        Hide();
    return FModalResult;
}

void TForm::Close(int modalResult) {
    FModalResult = modalResult;
    FClosed = true;
}

LRESULT TForm::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // Children's notifications are handled before the form's own cases.
    if (Reflect(message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT: {
        RECT client{};
        ::GetClientRect(Handle(), &client);
        const TBrushHandle brush(::CreateSolidBrush(FColor));
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, brush.Get());
        return message == WM_ERASEBKGND ? 1 : 0;
    }
    case WM_PREVIEWKEY:
        return OnKeyPreview && OnKeyPreview(*reinterpret_cast<const MSG*>(wParam));
    case WM_CHANGEUISTATE:
    case WM_UPDATEUISTATE: {
        // Example: UIS_CLEAR with UISF_HIDEFOCUS leaves only UISF_HIDEACCEL set and redraws the
        // controls.
        const UINT flags = HIWORD(wParam) & (UISF_HIDEFOCUS | UISF_HIDEACCEL);
        const UINT before = FUiState;
        if (LOWORD(wParam) == UIS_SET)
            FUiState |= flags;
        else if (LOWORD(wParam) == UIS_CLEAR)
            FUiState &= ~flags;
        if (FUiState != before) // the controls draw their marks anew
            ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        break; // and the system's own handling, where it keeps a state of its own
    }
    case WM_QUERYUISTATE:
        return FUiState;
    case WM_CLOSE:
        // Returning here keeps the default handling from destroying the window; ShowModal returns
        // 2.
        Close(2);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = ::GetFocus();
            FFocus = focus && ::IsChild(Handle(), focus) ? focus : nullptr;
        } else if (!HIWORD(wParam)) { // not minimised
            // Back to the control that had the focus, else the one the show handler gave it, else the first.
            HWND focus = FFocus && ::IsWindow(FFocus) ? FFocus : nullptr;
            if (!focus && ::GetFocus() && ::IsChild(Handle(), ::GetFocus()))
                focus = ::GetFocus();
            if (!focus)
                focus = ::GetNextDlgTabItem(Handle(), nullptr, FALSE);
            if (focus)
                ::SetFocus(focus);
            // Returning 0 keeps the default activation from moving the focus again.
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        const int dpi = HIWORD(wParam);
        // The form's own dpi comes first, then the system's suggested rectangle, then every
        // descendant.
        TControl::DpiChanged(dpi);
        ::SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        ApplyDpi(Handle(), dpi);
        return 0;
    }
    default:
        break;
    }
    return TControl::WindowProc(message, wParam, lParam);
}

} // namespace winui
