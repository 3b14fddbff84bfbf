// The font rendering picturegen draws its captions with, the same on every machine.
#pragma once

#include <QTemporaryDir>

// fontconfig lets the machine and its user choose how a font is rendered, and two of those choices
// redraw every caption: anti-aliasing off, and the autohinter in place of the font's own outlines. This
// object points FONTCONFIG_FILE at a configuration that reads the usual one (or the one FONTCONFIG_FILE
// named) and then fixes them as a fresh Debian installation has them for the caption font: anti-aliased,
// unhinted, no autohinter. Made before QGuiApplication, kept while drawing.
class TFixedFontRendering {
public:
    TFixedFontRendering();
    TFixedFontRendering(const TFixedFontRendering&) = delete;
    TFixedFontRendering& operator=(const TFixedFontRendering&) = delete;

    bool Ready() const { return FReady; }

private:
    QTemporaryDir FDir; // holds the configuration while fontconfig may read it
    bool FReady = false;
};
