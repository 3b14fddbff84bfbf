// The skinned radio button: a system radio button (its check, group, arrow keys, BM_GETCHECK and screen
// readers stay the system's) drawn by the control through the common controls' custom draw: over what its
// parent shows (transparent), a round box with a navy mark when checked, and the caption in the embedded
// font.
#pragma once

#include "winui/Control.h"

#include <functional>
#include <string>

namespace winui {

class TSkinRadioButton : public TControl {
public:
    // firstOfGroup: starts a new group of radio buttons (WS_GROUP).
    TSkinRadioButton(HWND parent, const RECT& bounds, const std::wstring& caption, bool firstOfGroup);

    bool Checked() const;
    void SetChecked(bool checked);
    void SetCheckColor(COLORREF color);
    void SetTextColor(COLORREF color);

    // Raised when the user checks it.
    std::function<void()> OnClick;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void Paint(HDC dc, const RECT& client, bool focused);

    COLORREF FCheckColor = RGB(0, 0, 128); // navy
    COLORREF FTextColor = RGB(0, 0, 0);
};

} // namespace winui
