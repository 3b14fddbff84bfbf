// A check box: a system check box (its check, Space, BM_GETCHECK and what screen readers read stay the
// system's) over a colour of its own, with its caption (the window text) in the embedded font. The message
// box's "cbxRemind" is one; its caption may also stand in a label beside it.
#pragma once

#include "winui/Control.h"

#include <string>

namespace winui {

class TCheckBox : public TControl {
public:
    TCheckBox(HWND parent, const RECT& bounds, const std::wstring& caption = {});

    bool Checked() const;
    void SetChecked(bool checked);
    void SetColor(COLORREF color);

protected:
    bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    TBrushHandle FBackground;
};

} // namespace winui
