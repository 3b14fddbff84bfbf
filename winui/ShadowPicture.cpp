#include "winui/ShadowPicture.h"

#include "winui/Dpi.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace winui {

const TProductTable& ProductTable() {
    static const TProductTable table = [] {
        TProductTable t{};
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
                t[a][b] = static_cast<std::uint8_t>(a * b / 255);
        return t;
    }();
    return table;
}

namespace {

std::uint8_t Channel(std::uint32_t pixel, int shift) {
    return static_cast<std::uint8_t>((pixel >> shift) & 0xFF);
}

// The grey of a blurred template (its blue bytes), scaled to size x size with bilinear filtering.
std::vector<std::uint8_t> ScaleGrey(const TBitmap32& grey, int size) {
    const int n = grey.Width();
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(size) * size);
    const double step = static_cast<double>(n) / size;
    const auto at = [&grey, n](int x, int y) {
        return static_cast<double>(Channel(grey.At(std::clamp(x, 0, n - 1), std::clamp(y, 0, n - 1)), 0));
    };
    for (int y = 0; y < size; ++y) {
        const double sy = (y + 0.5) * step - 0.5;
        const int y0 = static_cast<int>(std::floor(sy));
        const double fy = sy - y0;
        for (int x = 0; x < size; ++x) {
            const double sx = (x + 0.5) * step - 0.5;
            const int x0 = static_cast<int>(std::floor(sx));
            const double fx = sx - x0;
            const double value = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                                 (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
            scaled[static_cast<std::size_t>(y) * size + x] =
                static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
        }
    }
    return scaled;
}

} // namespace

void BlurPass(TBitmap32& picture, int radius) {
    const int w = picture.Width();
    const int h = picture.Height();
    if (picture.Empty())
        return;
    for (int y = 0; y < h; ++y) {
        const int above = std::clamp(y - radius, 0, h - 1);
        const int below = std::clamp(y + radius, 0, h - 1);
        for (int x = 0; x < w; ++x) {
            const int l = std::clamp(x - radius, 0, w - 1);
            const int r = std::clamp(x + radius, 0, w - 1);
            const std::uint32_t a = picture.At(l, above);
            const std::uint32_t b = picture.At(r, above);
            const std::uint32_t c = picture.At(l, below);
            const std::uint32_t d = picture.At(r, below);
            std::uint32_t result = picture.At(x, y) & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) { // blue, green, red
                const unsigned sum =
                    Channel(a, shift) + Channel(b, shift) + Channel(c, shift) + Channel(d, shift);
                result |= static_cast<std::uint32_t>(sum / 4) << shift;
            }
            picture.At(x, y) = result;
        }
    }
}

void BlurBitmap(TBitmap32& picture, int passes) {
    for (int r = 1; r <= passes; ++r)
        BlurPass(picture, r);
}

TBitmap32 MakeShadowTemplate(std::uint32_t color, int blurPasses, int dpi) {
    constexpr int n = TShadowDesign::TemplateSize;
    TBitmap32 grey(n, n);
    for (int y = 16; y <= 118; ++y)
        for (int x = 16; x <= 118; ++x)
            grey.At(x, y) = 0x00FFFFFFu; // white, alpha byte 0
    BlurBitmap(grey, blurPasses);

    const int size = Scale(n, dpi);
    TBitmap32 result(size, size);
    if (size == n) {
        result = std::move(grey);
    } else {
        const std::vector<std::uint8_t> scaled = ScaleGrey(grey, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                result.At(x, y) = 0x010101u * scaled[static_cast<std::size_t>(y) * size + x];
    }

    const TProductTable& product = ProductTable();
    const std::uint8_t red = Channel(color, 16);
    const std::uint8_t green = Channel(color, 8);
    const std::uint8_t blue = Channel(color, 0);
    const int left = Scale(16, dpi);
    const int right = Scale(119, dpi);
    const int top = Scale(17, dpi);
    const int bottom = Scale(119, dpi);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (!(x < left || x >= right || y < top || y >= bottom))
                continue;
            const std::uint8_t g = Channel(result.At(x, y), 0);
            result.At(x, y) = static_cast<std::uint32_t>(g) << 24 |
                              static_cast<std::uint32_t>(product[red][g]) << 16 |
                              static_cast<std::uint32_t>(product[green][g]) << 8 | product[blue][g];
        }
    return result;
}

void AssembleShadow(const TBitmap32& shadowTemplate, int dpi, TBitmap32& picture) {
    const int bw = picture.Width();
    const int bh = picture.Height();
    const auto S = [dpi](int length) { return Scale(length, dpi); };
    // The template read with its coordinates kept inside (rounding at an odd dpi may reach one past it).
    const auto tAt = [&shadowTemplate](int x, int y) {
        return shadowTemplate.At(std::clamp(x, 0, shadowTemplate.Width() - 1),
                                 std::clamp(y, 0, shadowTemplate.Height() - 1));
    };
    const auto put = [&picture, bw, bh](int x, int y, std::uint32_t value) {
        if (x >= 0 && x < bw && y >= 0 && y < bh)
            picture.At(x, y) = value;
    };
    ::GdiFlush();
    const int corner = S(32);
    const auto copyCorner = [&](int sx, int sy, int dx, int dy) {
        for (int y = 0; y < corner; ++y)
            for (int x = 0; x < corner; ++x)
                put(dx + x, dy + y, tAt(sx + x, sy + y));
    };
    const int farCorner = S(103); // where the right and bottom corners start in the template
    copyCorner(0, 0, 0, 0);
    copyCorner(farCorner, 0, bw - corner, 0);
    copyCorner(0, farCorner, 0, bh - corner);
    copyCorner(farCorner, farCorner, bw - corner, bh - corner);

    const int middle = S(65);      // the template's row and column that the strips repeat
    const int edge = S(17);        // depth of the top, bottom and right strips
    const int inner = S(118);      // where the template's bottom and right bands start
    for (int y = 0; y < edge; ++y) // top
        for (int x = S(31); x < bw - corner; ++x)
            put(x, y, tAt(middle, y));
    for (int y = bh - edge; y < bh; ++y) // bottom
        for (int x = S(31); x < bw - corner; ++x)
            put(x, y, tAt(middle, inner + y - (bh - edge)));
    for (int y = S(30); y < bh - corner; ++y) // left
        for (int x = 0; x < S(16); ++x)
            put(x, y, tAt(x, middle));
    for (int y = S(31); y < bh - corner; ++y) // right
        for (int x = bw - edge; x < bw; ++x)
            put(x, y, tAt(inner + x - (bw - edge), middle));
    // The corners and strips reach into the form's area (the corners' inner parts are the template's
    // untinted middle); that ring is made transparent again, so that a form stacked beneath its shadow (by a
    // window manager) is not darkened. Deeper inside nothing was written.
    const int band = S(TShadowDesign::Margin);
    const int ring = corner - band;
    for (int y = band; y < bh - band; ++y) {
        const bool edgeRow = y < band + ring || y >= bh - band - ring;
        for (int x = band; x < bw - band; ++x) {
            if (!edgeRow && x == band + ring)
                x = std::max(x, bw - band - ring); // skip the untouched middle of the row
            picture.At(x, y) = 0;
        }
    }
}

} // namespace winui
