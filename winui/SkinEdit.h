// The skinned edit box: a system edit control (typing, selection, the clipboard and screen readers stay the
// system's) with a one-pixel border in the colour of its state, normal, focused, disabled or unfocused (by
// default all the button-shadow colour), its text in its own colour, centred in the box's height.
#pragma once

#include "winui/Control.h"

#include <functional>
#include <string>

namespace winui {

class TSkinEdit : public TControl {
public:
    TSkinEdit(HWND parent, const RECT& bounds, const std::wstring& text = {});

    void SetReadOnly(bool readOnly);
    bool ReadOnly() const;
    void SetTextColor(COLORREF color);
    void SetBorderColors(COLORREF normal, COLORREF focused, COLORREF disabled, COLORREF unfocused);
    // The border drawn now.
    COLORREF CurrentBorderColor() const;

    // The focus leaves the box.
    std::function<void()> OnExit;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void PaintFrame();
    int TextHeight() const;

    COLORREF FTextColor = RGB(128, 128, 128);
    COLORREF FNormal, FFocused, FDisabled, FUnfocused;
    TBrushHandle FBackground;
    bool FHadFocus = false;
};

} // namespace winui
