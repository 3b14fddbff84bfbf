// The progress bar: a system progress bar (a screen reader reads its value in percent) drawn by the
// control as two pictures, the empty track stretched over the whole bar and the fill drawn at its own size
// from the left, cut at the width of the percent shown: percent x the bar's width / 100, in whole layout
// pixels, truncated (50 % of 551 pixels is 275).
#pragma once

#include "winui/Bitmap32.h"
#include "winui/Control.h"

#include <string>

namespace winui {

class TProgressPanel : public TPaintedControl {
public:
    TProgressPanel(HWND parent, const RECT& bounds, const std::wstring& track, const std::wstring& fill);

    // The percent shown; above 100 the fill reaches the bar's end (the value read out stops at 100).
    void SetPercent(int percent);
    int Percent() const { return FPercent; }
    // The width of the fill in layout pixels.
    int FillWidth() const;

    void DpiChanged(int dpi) override;

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    void Load();

    std::wstring FTrackName;
    std::wstring FFillName;
    TBitmap32 FTrack;
    TBitmap32 FFill;
    int FPercent = 0;
};

} // namespace winui
