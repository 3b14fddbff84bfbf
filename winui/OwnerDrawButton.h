// What the front end's own buttons share: a system push button (BS_OWNERDRAW), so that it takes the focus,
// is pressed by Space, Enter, its mnemonic ("&O") and BM_CLICK, and reads as a push button named by its
// window text; it is drawn by the control, double-buffered over what its parent shows beneath it, with a
// dotted focus mark once the keyboard has been used in its window.
#pragma once

#include "winui/Control.h"

#include <functional>
#include <string>

namespace winui {

class TOwnerDrawButton : public TControl {
public:
    // Raised after the click (mouse, keyboard, BM_CLICK) while the button is enabled.
    std::function<void()> OnClick;
    // Presses the button as a click does.
    void Press();
    // Takes part in Tab navigation (default: yes).
    void SetTabStop(bool tabStop);
    void SetFocusMarkColor(COLORREF color) { FFocusMarkColor = color; }

protected:
    TOwnerDrawButton(HWND parent, const RECT& bounds, const std::wstring& caption);
    // Draws the button into dc over the parent's background; state holds ODS_SELECTED, ODS_FOCUS and
    // ODS_DISABLED of the draw (the marks of the keyboard: FocusMarksShown, AcceleratorsShown).
    virtual void Draw(HDC dc, const RECT& client, UINT state) = 0;
    virtual void Clicked();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    void DrawItem(const DRAWITEMSTRUCT& item);

    COLORREF FFocusMarkColor = RGB(255, 255, 255);
};

} // namespace winui
