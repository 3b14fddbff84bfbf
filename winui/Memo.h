// A read-only text box of several lines with both scroll bars: a system edit control, so that selecting,
// copying and screen readers stay the system's; white, in the embedded font. The message box's detail text
// ("moInfo") is one.
#pragma once

#include "winui/Control.h"

#include <string>

namespace winui {

class TMemo : public TControl {
public:
    TMemo(HWND parent, const RECT& bounds);

    // The lines, separated by "\n" (shown as the edit control's own CR LF line ends).
    void SetLines(const std::wstring& lines);
    void Clear() { SetText(L""); }

protected:
    bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    TBrushHandle FBackground;
};

} // namespace winui
