// A 32-bit picture for GDI: a top-down DIB section whose pixels are blue, green, red and alpha bytes, the
// colours premultiplied by alpha, as AlphaBlend and UpdateLayeredWindow take them. The pictures, the shadow
// and the off-screen drawing of the controls are all of this kind.
#pragma once

#include "winui/Handles.h"

#include <cstdint>

namespace winui {

class TBitmap32 {
public:
    TBitmap32() = default;
    // A picture of the given size, every pixel 0 (transparent); empty when a side is 0 or less.
    TBitmap32(int width, int height);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth <= 0 || FHeight <= 0; }
    HBITMAP Handle() const { return FBitmap.Get(); }
    // Pixel (x, y) as 0xAARRGGBB (bytes B, G, R, A in memory).
    std::uint32_t* Row(int y) { return FBits + static_cast<std::ptrdiff_t>(y) * FWidth; }
    const std::uint32_t* Row(int y) const { return FBits + static_cast<std::ptrdiff_t>(y) * FWidth; }
    std::uint32_t& At(int x, int y) { return Row(y)[x]; }
    std::uint32_t At(int x, int y) const { return Row(y)[x]; }
    void Fill(std::uint32_t pixel);

    // Draws the source rectangle scaled into the target rectangle of dc, blended by its alpha.
    void Draw(HDC dc, const RECT& target, const RECT& source) const;
    // Draws the whole picture scaled into the target rectangle.
    void Draw(HDC dc, const RECT& target) const;
    // Stretched over the area, or at its own size from the area's top-left corner, cut at its edges.
    void DrawInto(HDC dc, const RECT& area, bool stretch) const;
    // A copy, with its own pixels.
    TBitmap32 Clone() const;

private:
    int FWidth = 0;
    int FHeight = 0;
    std::uint32_t* FBits = nullptr; // owned by FBitmap
    TBitmapHandle FBitmap;
};

// Copies src's rectangle s scaled into dst's rectangle d: the nearest source pixel, colour and alpha.
void ScaledCopy(const TBitmap32& src, const RECT& s, TBitmap32& dst, const RECT& d);

// A memory device context with a picture selected into it, for drawing off screen.
class TBitmapDC {
public:
    explicit TBitmapDC(const TBitmap32& picture);
    HDC Dc() const { return FDc.Get(); }

private:
    TMemoryDCHandle FDc;
    TSelection FSelection;
};

} // namespace winui
