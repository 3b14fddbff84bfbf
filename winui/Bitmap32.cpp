/*
 * Creates 32-bit top-down DIB sections, fills and copies their pixels, and blends them onto device
 * contexts. DrawInto and the one-rectangle Draw both end in the three-rectangle Draw, which
 * selects the picture into a temporary TBitmapDC for the AlphaBlend call. ScaledCopy works on the
 * pixels directly. Every direct read or write of the pixels comes after GdiFlush, so pending GDI
 * drawing into the section has finished first.
 */
#include "winui/Bitmap32.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace winui {

TBitmap32::TBitmap32(int width, int height) {
    // A side of 0 or less leaves the picture empty: sizes 0, no pixels, and Fill is not reached.
    if (width <= 0 || height <= 0)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes row 0 the top row, so Row(y) counts down from the top.
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    FBitmap.Reset(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!FBitmap || !bits)
        throw std::runtime_error("CreateDIBSection failed");
    // The sizes are set only after the section exists, so a thrown failure never leaves sizes
    // without pixels.
    FWidth = width;
    FHeight = height;
    FBits = static_cast<std::uint32_t*>(bits);
    Fill(0);
}

void TBitmap32::Fill(std::uint32_t pixel) {
    ::GdiFlush(); // GDI may still be drawing into the section
    std::fill(FBits, FBits + static_cast<std::ptrdiff_t>(FWidth) * FHeight, pixel);
}

void TBitmap32::Draw(HDC dc, const RECT& target, const RECT& source) const {
    const int tw = target.right - target.left;
    const int th = target.bottom - target.top;
    const int sw = source.right - source.left;
    const int sh = source.bottom - source.top;
    if (Empty() || tw <= 0 || th <= 0 || sw <= 0 || sh <= 0)
        return;
    const TBitmapDC from(*this);
    // The constant alpha is 255 and AC_SRC_ALPHA is set, so each pixel's own alpha does the
    // blending, and its colours must already be premultiplied.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(dc, target.left, target.top, tw, th, from.Dc(), source.left, source.top, sw, sh, blend);
}

void TBitmap32::Draw(HDC dc, const RECT& target) const {
    Draw(dc, target, RECT{0, 0, FWidth, FHeight});
}

void TBitmap32::DrawInto(HDC dc, const RECT& area, bool stretch) const {
    if (stretch) {
        Draw(dc, area);
        return;
    }
    // When not stretched, the picture is cut to the area and not scaled. For example, a 48 x 30
    // picture in a 26 x 26 area draws its top-left 26 x 26 pixels.
    const int w = std::min<int>(area.right - area.left, FWidth);
    const int h = std::min<int>(area.bottom - area.top, FHeight);
    Draw(dc, RECT{area.left, area.top, area.left + w, area.top + h}, RECT{0, 0, w, h});
}

TBitmap32 TBitmap32::Clone() const {
    // The constructor returns early for an empty size, so the copy of an empty picture is empty
    // too.
    TBitmap32 copy(FWidth, FHeight);
    if (!Empty()) {
        ::GdiFlush();
        std::memcpy(copy.FBits, FBits, sizeof(std::uint32_t) * static_cast<std::size_t>(FWidth) * FHeight);
    }
    return copy;
}

void ScaledCopy(const TBitmap32& src, const RECT& s, TBitmap32& dst, const RECT& d) {
    const int sw = s.right - s.left;
    const int sh = s.bottom - s.top;
    const int dw = d.right - d.left;
    const int dh = d.bottom - d.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    ::GdiFlush();
    for (int y = 0; y < dh; ++y) {
        const int ty = d.top + y;
        if (ty < 0 || ty >= dst.Height())
            continue;
        // This picks the nearest pixel by integer division. With sh 10 and dh 20, rows 0 and 1
        // both read source row 0, and row 19 reads row 9. The clamp keeps reads inside src, while
        // target rows outside dst are skipped.
        const int sy = std::clamp(static_cast<int>(s.top) + y * sh / dh, 0, src.Height() - 1);
        for (int x = 0; x < dw; ++x) {
            const int tx = d.left + x;
            if (tx < 0 || tx >= dst.Width())
                continue;
            const int sx = std::clamp(static_cast<int>(s.left) + x * sw / dw, 0, src.Width() - 1);
            dst.At(tx, ty) = src.At(sx, sy);
        }
    }
}

// Members are built in declaration order, so the DC exists before the picture is selected into it,
// and FSelection is destroyed before FDc.
TBitmapDC::TBitmapDC(const TBitmap32& picture)
    : FDc(::CreateCompatibleDC(nullptr)), FSelection(FDc.Get(), picture.Handle()) {}

} // namespace winui
