// A picture of the layout that is no button: the banner, the icons, the title bars' backgrounds. Stretched
// over the control, or drawn at its own size from the top-left and cut at the control's edge. It lets the
// mouse through to its parent unless it has an OnMouseDown (the banner drags its window).
#pragma once

#include "winui/Bitmap32.h"
#include "winui/Control.h"

#include <string>

namespace winui {

class TImage : public TPaintedControl {
public:
    // fileName: a picture of app/pictures/ (empty: none yet).
    TImage(HWND parent, const RECT& bounds, const std::wstring& fileName = {});

    void SetPicture(const std::wstring& fileName);
    const TBitmap32& Picture() const { return FPicture; }
    void SetStretch(bool stretch);
    bool Stretch() const { return FStretch; }

    void DpiChanged(int dpi) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Paint(HDC dc, const RECT& client) override;

private:
    std::wstring FFileName;
    TBitmap32 FPicture;
    bool FStretch = true;
};

} // namespace winui
