// The skinned panel: a container of controls with a colour, or transparent (it shows what its parent shows
// beneath it), optionally with a picture stretched over it, a bevelled edge and its caption (the window
// text). The notifications of its controls go back to them (TControl::Reflect); Tab moves into it.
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
    // The edge drawn around it (DrawEdge's BDR_ flags; 0: none).
    void SetBevel(UINT edge);
    // Draws the window text left-aligned and centred in its height, in its font (a caption bar).
    void SetCaptionShown(bool shown);

    void DpiChanged(int dpi) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PaintBackground(HDC dc);

    COLORREF FColor = RGB(255, 255, 255);
    bool FTransparent = false;
    std::wstring FPictureName;
    TBitmap32 FPicture;
    UINT FBevel = 0;
    bool FCaptionShown = false;
};

} // namespace winui
