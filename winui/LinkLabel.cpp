/*
 * Draws a link's caption for the owner-drawn button underneath it. The caption goes on one
 * vertically centred line in the control's font, in its own colour or the system grey when
 * disabled.
 */
#include "winui/LinkLabel.h"

namespace winui {

TLinkLabel::TLinkLabel(HWND parent, const RECT& bounds, const std::wstring& caption)
    : TOwnerDrawButton(parent, bounds, caption) {
    SetHandCursor(true);
}

void TLinkLabel::SetTextColor(COLORREF color) {
    FTextColor = color;
    // The dotted focus mark follows the text colour.
    SetFocusMarkColor(color);
    Invalidate();
}

void TLinkLabel::Draw(HDC dc, const RECT& client, UINT) {
    const std::wstring caption = Text();
    const TSelection font(dc, Font() ? static_cast<HGDIOBJ>(Font()) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Enabled() ? FTextColor : ::GetSysColor(COLOR_GRAYTEXT));
    // DT_NOPREFIX shows an "&" in the caption as it stands, with no marked letter.
    RECT box = client;
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &box,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

} // namespace winui
