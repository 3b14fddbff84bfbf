/*
 * Paints the message box's button. It fills the face with CurrentFaceColor, then draws the caption
 * centred on one line, white when enabled and light grey when disabled.
 */
#include "winui/ModalSpeedButton.h"

namespace winui {

TModalSpeedButton::TModalSpeedButton(HWND parent, const RECT& bounds, const std::wstring& caption)
    : TOwnerDrawButton(parent, bounds, caption) {
    SetHandCursor(true);
}

COLORREF TModalSpeedButton::CurrentFaceColor() const {
    // A disabled button keeps the plain face colour even under the mouse.
    return Hovered() && Enabled() ? HotTrackColor : FaceColor;
}

void TModalSpeedButton::Draw(HDC dc, const RECT& client, UINT) {
    const TBrushHandle face(::CreateSolidBrush(CurrentFaceColor()));
    ::FillRect(dc, &client, face.Get());
    UINT prefix = 0;
    // CaptionToDraw fills prefix with the DrawText prefix flags used below, so the marked letter's
    // underline follows the window's keyboard state.
    const std::wstring caption = CaptionToDraw(Handle(), Text(), prefix);
    const TSelection font(dc, Font() ? static_cast<HGDIOBJ>(Font()) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Enabled() ? RGB(255, 255, 255) : RGB(200, 200, 200));
    RECT box = client;
    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &box,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | prefix);
}

} // namespace winui
