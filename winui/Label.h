// A label: a static control whose window text is its caption, drawn in the embedded font and its own colour
// over what its parent shows (transparent) or over its own colour. It can wrap its words, size itself to its
// text, and be clicked (a link), with the hand cursor.
#pragma once

#include "winui/Control.h"

#include <functional>
#include <string>

namespace winui {

class TLabel : public TPaintedControl {
public:
    TLabel(HWND parent, const RECT& bounds, const std::wstring& caption);

    void SetTextColor(COLORREF color);
    // Opaque with a colour of its own, in place of its parent's background.
    void SetBackground(COLORREF color);
    void SetWordWrap(bool wrap);
    // The size of the caption in layout pixels: on one line, or wrapped at maxWidth when above 0.
    SIZE TextSize(int maxWidth = 0) const;
    // Sizes the label to its caption on one line (its place stays).
    void AutoSize();

    // A click on the label (makes it take the mouse).
    std::function<void()> OnClick;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void Paint(HDC dc, const RECT& client) override;

private:
    UINT TextFormat() const;

    COLORREF FTextColor = RGB(0, 0, 0);
    bool FOpaque = false;
    COLORREF FBackground = RGB(255, 255, 255);
    bool FWordWrap = false;
};

} // namespace winui
