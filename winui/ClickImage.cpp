/*
 * An owner-drawn button that paints its normal or hover picture. The pictures are loaded by name
 * at the control's dpi and loaded again when the dpi changes.
 */
#include "winui/ClickImage.h"

#include "winui/Pictures.h"

namespace winui {

TClickImage::TClickImage(HWND parent, const RECT& bounds, const std::wstring& name,
                         const std::wstring& normal, const std::wstring& hover)
    : TOwnerDrawButton(parent, bounds, name) {
    SetHandCursor(true);
    SetPictures(normal, hover);
}

void TClickImage::SetPictures(const std::wstring& normal, const std::wstring& hover) {
    FNormalName = normal;
    FHoverName = hover;
    Load();
    Invalidate();
}

void TClickImage::SetStretch(bool stretch) {
    FStretch = stretch;
    Invalidate();
}

void TClickImage::Load() {
    // An empty name gives an empty picture instead of a load.
    FNormal = FNormalName.empty() ? TBitmap32() : LoadPicture(FNormalName, Dpi());
    FHover = FHoverName.empty() ? TBitmap32() : LoadPicture(FHoverName, Dpi());
}

const TBitmap32& TClickImage::CurrentPicture() const {
    // The hover picture is used only while hovered and enabled, and only when it exists.
    return Hovered() && !FHover.Empty() && Enabled() ? FHover : FNormal;
}

void TClickImage::DpiChanged(int dpi) {
    TOwnerDrawButton::DpiChanged(dpi);
    // The base call runs first, so Load reads the new Dpi().
    Load();
}

void TClickImage::Draw(HDC dc, const RECT& client, UINT) {
    CurrentPicture().DrawInto(dc, client, FStretch);
}

} // namespace winui
