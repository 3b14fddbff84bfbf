/*
 * Wraps a read-only multiline EDIT control. SetLines turns each LF into CR LF before setting the
 * text. Reflected answers the parent's colour request with a white brush that lives as long as the
 * control.
 */
#include "winui/Memo.h"

namespace winui {

TMemo::TMemo(HWND parent, const RECT& bounds) : FBackground(::CreateSolidBrush(RGB(255, 255, 255))) {
    CreateHandle(L"EDIT", L"",
                 WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                     ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                 0, parent, bounds);
}

void TMemo::SetLines(const std::wstring& lines) {
    std::wstring text;
    // This reserves room for one inserted CR per 16 characters; more line ends just grow the
    // string.
    text.reserve(lines.size() + lines.size() / 16);
    for (const wchar_t c : lines) {
        // Every LF gets a CR, so a "\r\n" already in the input becomes "\r\r\n".
        if (c == L'\n')
            text += L'\r';
        text += c;
    }
    SetText(text);
}

bool TMemo::Reflected(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_CTLCOLOREDIT && message != WM_CTLCOLORSTATIC) // read-only asks for the static colours
        return false;
    ::SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
    // FBackground owns the brush, so it outlives each colour request.
    result = reinterpret_cast<LRESULT>(FBackground.Get());
    return true;
}

} // namespace winui
