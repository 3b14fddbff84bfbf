// The message box's push button: a flat face of its own colour, the hot-track colour under the mouse, a
// white caption with its marked letter ("确定(&O)") and the hand cursor. It takes the focus and is pressed
// by the mouse, Enter, Space and its letter (with or without Alt) through the window's dialog keys.
#pragma once

#include "winui/OwnerDrawButton.h"

#include <string>

namespace winui {

class TModalSpeedButton : public TOwnerDrawButton {
public:
    static constexpr COLORREF FaceColor = RGB(66, 139, 202);
    static constexpr COLORREF HotTrackColor = RGB(14, 97, 185);

    TModalSpeedButton(HWND parent, const RECT& bounds, const std::wstring& caption);

    // The caption; "&" marks the letter that presses it, "&&" is a literal "&".
    void SetCaption(const std::wstring& caption) { SetText(caption); }
    // The colour the face is painted with now.
    COLORREF CurrentFaceColor() const;

protected:
    void Draw(HDC dc, const RECT& client, UINT state) override;
};

} // namespace winui
