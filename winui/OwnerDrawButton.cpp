/*
 * Gives the owner-drawn buttons their shared behaviour on top of a BS_OWNERDRAW system button. The
 * parent reflects WM_DRAWITEM and WM_COMMAND back through Reflected. DrawItem runs the subclass's
 * Draw through PaintOverParent and then adds a dotted focus rectangle when focus marks are shown.
 * BN_CLICKED and BN_DOUBLECLICKED run Clicked, which raises OnClick. WindowProc lets Enter press
 * the focused button and repaints on hover and UI-state changes.
 */
#include "winui/OwnerDrawButton.h"

#include "winui/Dpi.h"

namespace winui {

TOwnerDrawButton::TOwnerDrawButton(HWND parent, const RECT& bounds, const std::wstring& caption) {
    CreateHandle(L"BUTTON", caption, WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, 0, parent, bounds);
    // Hover tracking drives MouseEnter and MouseLeave, which repaint for hot-track faces.
    SetTrackHover(true);
}

void TOwnerDrawButton::Press() {
    // BM_CLICK goes through the system button, so the click comes back as BN_CLICKED to Clicked;
    // before the handle exists it does nothing.
    if (Handle())
        ::SendMessageW(Handle(), BM_CLICK, 0, 0);
}

void TOwnerDrawButton::SetTabStop(bool tabStop) {
    const LONG style = ::GetWindowLongW(Handle(), GWL_STYLE);
    ::SetWindowLongW(Handle(), GWL_STYLE, tabStop ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
}

void TOwnerDrawButton::Clicked() {
    // OnClick is checked against Enabled here as well, so a click on a disabled button raises
    // nothing.
    if (OnClick && Enabled())
        OnClick();
}

void TOwnerDrawButton::MouseEnter() {
    Invalidate();
}

void TOwnerDrawButton::MouseLeave() {
    Invalidate();
}

LRESULT TOwnerDrawButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE: {
        const LRESULT code = TControl::WindowProc(message, wParam, lParam);
        // The MSG pointer may be null when the dialog code is asked without a key.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
            return code | DLGC_WANTALLKEYS; // Enter presses the focused button, not the window's default
        return code;
    }
    case WM_KEYDOWN:
        // Bit 30 of lParam is the key's previous state: set for auto-repeat, so holding Enter
        // presses only once.
        if (wParam == VK_RETURN && !(lParam & (1 << 30))) { // not repeated by a held key
            Press();
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        return 1; // all is drawn in WM_DRAWITEM
    case WM_UPDATEUISTATE: {
        const LRESULT result = TControl::WindowProc(message, wParam, lParam);
        Invalidate(); // the focus mark or the mnemonic's underline comes or goes
        return result;
    }
    default:
        break;
    }
    return TControl::WindowProc(message, wParam, lParam);
}

bool TOwnerDrawButton::Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_DRAWITEM) {
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        result = TRUE;
        return true;
    }
    if (message == WM_COMMAND && (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == BN_DOUBLECLICKED)) {
        // A double click counts as a click too, so quick presses each raise OnClick.
        Clicked();
        result = 0;
        return true;
    }
    return false;
}

void TOwnerDrawButton::DrawItem(const DRAWITEMSTRUCT& item) {
    // Draw gets a client rectangle at the origin with the item's size.
    const RECT client{0, 0, item.rcItem.right - item.rcItem.left, item.rcItem.bottom - item.rcItem.top};
    const auto draw = [this, &item, &client](HDC dc) {
        Draw(dc, client, item.itemState);
        if ((item.itemState & ODS_FOCUS) && FocusMarksShown(Handle())) {
            const TPenHandle pen(::CreatePen(PS_DOT, 1, FFocusMarkColor));
            const TSelection usePen(dc, pen.Get());
            const TSelection noFill(dc, ::GetStockObject(NULL_BRUSH));
            // The focus rectangle sits 3 layout pixels inside the edges, scaled to the DPI.
            const int inset = Scale(3, Dpi());
            ::SetBkMode(dc, TRANSPARENT);
            ::Rectangle(dc, inset, inset, client.right - inset, client.bottom - inset);
        }
    };
    const RECT at{item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom};
    // The item's own rectangle in its DC tells PaintOverParent where the parent's background lies.
    PaintOverParent(Handle(), item.hDC, at, draw);
}

} // namespace winui
