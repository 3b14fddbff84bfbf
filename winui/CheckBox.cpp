/*
 * Wraps a system auto check box whose background comes from its own brush, which it hands out when
 * the parent reflects the colour messages.
 */
#include "winui/CheckBox.h"

namespace winui {

TCheckBox::TCheckBox(HWND parent, const RECT& bounds, const std::wstring& caption)
    : FBackground(::CreateSolidBrush(RGB(255, 255, 255))) {
    CreateHandle(L"BUTTON", caption, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, parent, bounds);
}

bool TCheckBox::Checked() const {
    // Only BST_CHECKED counts as ticked; an indeterminate state reads as clear.
    return ::SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TCheckBox::SetChecked(bool checked) {
    ::SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::SetColor(COLORREF color) {
    FBackground.Reset(::CreateSolidBrush(color));
    Invalidate();
}

bool TCheckBox::Reflected(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_CTLCOLORSTATIC && message != WM_CTLCOLORBTN)
        return false;
    // The colour is read back from the brush, so the text background matches the painted brush
    // after SetColor.
    LOGBRUSH brush{};
    ::GetObjectW(FBackground.Get(), sizeof(brush), &brush);
    ::SetBkColor(reinterpret_cast<HDC>(wParam), brush.lbColor);
    result = reinterpret_cast<LRESULT>(FBackground.Get());
    return true;
}

} // namespace winui
