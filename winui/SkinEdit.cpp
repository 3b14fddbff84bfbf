/*
 * Skins a system EDIT control by taking over its non-client area. WM_NCCALCSIZE shrinks the client
 * rectangle by a dpi-scaled border and centres it on the font's line height. PaintFrame fills the
 * leftover strips white and draws the border in the colour CurrentBorderColor picks from the
 * enabled, focus and past-focus state. Focus, enable and font changes repaint or recalculate the
 * frame, and Reflected answers the colour messages with the text colour on white.
 */
#include "winui/SkinEdit.h"

#include "winui/Dpi.h"

#include <algorithm>

namespace winui {

// All four border colours start as the button-shadow colour. The white brush serves both the frame
// strips and the text background.
TSkinEdit::TSkinEdit(HWND parent, const RECT& bounds, const std::wstring& text)
    : FNormal(::GetSysColor(COLOR_BTNSHADOW)), FFocused(FNormal), FDisabled(FNormal), FUnfocused(FNormal),
      FBackground(::CreateSolidBrush(RGB(255, 255, 255))) {
    CreateHandle(L"EDIT", text, WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT, 0, parent, bounds);
}

void TSkinEdit::SetReadOnly(bool readOnly) {
    ::SendMessageW(Handle(), EM_SETREADONLY, readOnly, 0);
}

bool TSkinEdit::ReadOnly() const {
    return (::GetWindowLongW(Handle(), GWL_STYLE) & ES_READONLY) != 0;
}

void TSkinEdit::SetTextColor(COLORREF color) {
    FTextColor = color;
    Invalidate();
}

void TSkinEdit::SetBorderColors(COLORREF normal, COLORREF focused, COLORREF disabled, COLORREF unfocused) {
    FNormal = normal;
    FFocused = focused;
    FDisabled = disabled;
    FUnfocused = unfocused;
    PaintFrame();
}

COLORREF TSkinEdit::CurrentBorderColor() const {
    if (!Enabled())
        return FDisabled;
    if (::GetFocus() == Handle())
        return FFocused;
    // FHadFocus separates a box never focused (normal colour) from one that had focus and lost it
    // (unfocused colour).
    return FHadFocus ? FUnfocused : FNormal;
}

int TSkinEdit::TextHeight() const {
    const TClientDC dc(Handle());
    const TSelection font(dc.Dc(),
                          Font() ? static_cast<HGDIOBJ>(Font()) : ::GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc.Dc(), &metrics);
    return metrics.tmHeight;
}

void TSkinEdit::PaintFrame() {
    if (!Handle())
        return;
    // The strips around the client area (the text is centred) in the box's colour, then the border, in the
    // window's coordinates.
    RECT window{};
    ::GetWindowRect(Handle(), &window);
    RECT client{};
    ::GetClientRect(Handle(), &client);
    ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    ::OffsetRect(&client, -window.left, -window.top);
    ::OffsetRect(&window, -window.left, -window.top);
    const HDC dc = ::GetWindowDC(Handle());
    ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    ::FillRect(dc, &window, FBackground.Get());
    const TBrushHandle border(::CreateSolidBrush(CurrentBorderColor()));
    // Scale(1, Dpi()) nested one-pixel frames are drawn, each inset by one more pixel, matching
    // the inset WM_NCCALCSIZE reserves.
    for (int i = 0; i < Scale(1, Dpi()); ++i) {
        ::FrameRect(dc, &window, border.Get());
        ::InflateRect(&window, -1, -1);
    }
    ::ReleaseDC(Handle(), dc);
}

LRESULT TSkinEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCCALCSIZE: {
        const LRESULT result = TControl::WindowProc(message, wParam, lParam);
        // The border (one pixel, drawn by PaintFrame; no WS_BORDER, which some systems draw inside the
        // box), and the text centred in the box's height: the rest goes to the non-client strips.
        auto* area = reinterpret_cast<RECT*>(lParam); // the first rectangle of either form
        const int border = Scale(1, Dpi());
        ::InflateRect(area, -border, -border);
        // For example, a 28-pixel area with a 16-pixel text height leaves 12: 6 above and 6 below.
        // A spare of 13 puts 6 above and 7 below. The max keeps a box shorter than its text from
        // getting a negative spare.
        const int spare = std::max(0, static_cast<int>(area->bottom - area->top) - TextHeight());
        area->top += spare / 2;
        area->bottom -= spare - spare / 2;
        return result;
    }
    case WM_NCPAINT:
        PaintFrame();
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE: {
        // Only gaining focus sets FHadFocus, and nothing clears it, so a box that was focused once
        // keeps showing the unfocused colour afterwards.
        if (message == WM_SETFOCUS)
            FHadFocus = true;
        // The default handler runs first, so GetFocus and Enabled already give the new state when
        // the frame is repainted.
        const LRESULT result = TControl::WindowProc(message, wParam, lParam);
        PaintFrame();
        return result;
    }
    case WM_SETFONT: {
        const LRESULT result = TControl::WindowProc(message, wParam, lParam);
        ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        return result;
    }
    default:
        return TControl::WindowProc(message, wParam, lParam);
    }
}

bool TSkinEdit::Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: { // a read-only box asks for the static colours
        const HDC dc = reinterpret_cast<HDC>(wParam);
        ::SetTextColor(dc, FTextColor);
        ::SetBkColor(dc, RGB(255, 255, 255));
        result = reinterpret_cast<LRESULT>(FBackground.Get());
        return true;
    }
    case WM_COMMAND:
        // Only EN_KILLFOCUS fires OnExit, but every WM_COMMAND is marked handled with result 0.
        if (HIWORD(wParam) == EN_KILLFOCUS && OnExit)
            OnExit();
        result = 0;
        return true;
    default:
        (void)lParam;
        return false;
    }
}

} // namespace winui
