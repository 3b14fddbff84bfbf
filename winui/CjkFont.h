// The windows ask for the font "微软雅黑". Here every text is drawn with the font the program brings, a
// subset of Noto Sans CJK SC cut at build time to the characters of the program's own texts and carried in
// the executable's resources (RCDATA "KeltrimaText.otf"), so that the texts read on a Windows without that
// font and under Wine without any CJK font. It is registered for the process only, never installed.
#pragma once

#include "winui/Handles.h"

#include <string>

namespace winui {

// The family name of the font the program brings.
std::wstring EmbeddedCjkFamily();

// Registers the embedded font for this process while it lives (AddFontMemResourceEx).
class TEmbeddedFont {
public:
    TEmbeddedFont();
    // False when the resource is missing or the system refused it; the texts then fall back to the
    // system's fonts.
    bool Loaded() const { return static_cast<bool>(FFont); }

private:
    TFontResourceHandle FFont;
};

// "微软雅黑" at a pixel size of the layout (96 dpi), made for the dpi given: the embedded family.
TFontHandle YaheiFont(int pixelSize, int dpi, bool bold = false);

} // namespace winui
