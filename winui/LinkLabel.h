// A text that is a link ("<<返回", "自定义下载"): its caption (the window text) in its own colour and font
// over what its parent shows, the hand cursor, and a push button underneath, so that it takes the focus (a
// dotted mark in its colour after keyboard use), is pressed by Enter and Space and reads as a button named
// by its caption.
#pragma once

#include "winui/OwnerDrawButton.h"

#include <string>

namespace winui {

class TLinkLabel : public TOwnerDrawButton {
public:
    TLinkLabel(HWND parent, const RECT& bounds, const std::wstring& caption);

    void SetTextColor(COLORREF color);

protected:
    void Draw(HDC dc, const RECT& client, UINT state) override;

private:
    COLORREF FTextColor = RGB(0, 0, 0);
};

} // namespace winui
