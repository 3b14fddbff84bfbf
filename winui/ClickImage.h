// A picture that is a button: the download, folder, Install and re-download pictures and the browser link.
// It shows its hover picture while the mouse is over it and the hand cursor, takes the focus and is pressed
// by Enter and Space; a screen reader hears a push button named by its window text.
#pragma once

#include "winui/Bitmap32.h"
#include "winui/OwnerDrawButton.h"

#include <string>

namespace winui {

class TClickImage : public TOwnerDrawButton {
public:
    // name: the window text (what a screen reader says); normal and hover: pictures of app/pictures/.
    TClickImage(HWND parent, const RECT& bounds, const std::wstring& name, const std::wstring& normal,
                const std::wstring& hover = {});

    void SetPictures(const std::wstring& normal, const std::wstring& hover = {});
    // Stretched: the picture fills the control. Not stretched: drawn at its own size from the top-left.
    void SetStretch(bool stretch);
    // The picture drawn now.
    const TBitmap32& CurrentPicture() const;

    void DpiChanged(int dpi) override;

protected:
    void Draw(HDC dc, const RECT& client, UINT state) override;

private:
    void Load();

    std::wstring FNormalName;
    std::wstring FHoverName;
    TBitmap32 FNormal;
    TBitmap32 FHover;
    bool FStretch = true;
};

} // namespace winui
