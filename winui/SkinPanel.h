// The skinned panel: a container of controls with a colour, or transparent (it shows what its parent shows
// beneath it), optionally with a picture stretched over it. The notifications of its controls go back to
// them (TControl::Reflect); Tab moves into it.
#pragma once

#include "winui/Bitmap32.h"
#include "winui/Control.h"

#include <string>

namespace winui {

class TSkinPanel : public TControl {
public:
    TSkinPanel(HWND parent, const RECT& bounds);

    void SetColor(COLORREF color);
    void SetTransparent(bool transparent);
    bool Transparent() const { return FTransparent; }
    // A picture of app/pictures/ stretched over the whole panel (empty: none).
    void SetPicture(const std::wstring& fileName);

    void DpiChanged(int dpi) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PaintBackground(HDC dc);

    COLORREF FColor = RGB(255, 255, 255);
    bool FTransparent = false;
    std::wstring FPictureName;
    TBitmap32 FPicture;
};

} // namespace winui
