// The picture of a form's drop shadow: a 135 x 135 template, blurred and tinted once, from whose corners and
// middle row and column the band around a form of any size is assembled. At a dpi above 96 the blurred
// template is scaled smoothly to the dpi, so that the band keeps its soft steps and grows with the form.
#pragma once

#include "winui/Bitmap32.h"

#include <array>
#include <cstdint>

namespace winui {

// ProductTable[a][b] = a * b / 255, truncating; shared by every shadow.
using TProductTable = std::array<std::array<std::uint8_t, 256>, 256>;
const TProductTable& ProductTable();

struct TShadowDesign {
    static constexpr int TemplateSize = 135;
    static constexpr int Margin = 16; // the band around the form, at 96 dpi
};

// One blur pass of radius r over the colour bytes, in place, rows top to bottom, left to right, reading
// the pixels already replaced in this pass as replaced; alpha is not touched.
void BlurPass(TBitmap32& picture, int radius);
// The passes of radius 1, 2, ... passes.
void BlurBitmap(TBitmap32& picture, int passes);

// The template at the dpi: white from (16, 16) to (118, 118) on black, blurred, scaled to the dpi, and
// tinted in the band (x <= 15, x >= 119, y <= 16 or y >= 119 at 96 dpi): the blue value becomes the alpha
// and the colour (0x00RRGGBB) is premultiplied by it.
TBitmap32 MakeShadowTemplate(std::uint32_t color, int blurPasses, int dpi);

// Writes the band of the shadow picture into picture (the form's size plus twice the band, in pixels at the
// dpi the template was made for): the four corners, then the top, bottom, left and right strips. The area
// under the form stays transparent (alpha 0).
void AssembleShadow(const TBitmap32& shadowTemplate, int dpi, TBitmap32& picture);

} // namespace winui
