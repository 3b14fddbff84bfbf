/*
 * Paints a system progress bar, ranged 0..100, itself from a track and a fill picture loaded by
 * name at the control's dpi and reloaded on a dpi change.
 */
#include "winui/ProgressPanel.h"

#include "winui/Dpi.h"
#include "winui/Pictures.h"

#include <algorithm>

namespace winui {

TProgressPanel::TProgressPanel(HWND parent, const RECT& bounds, const std::wstring& track,
                               const std::wstring& fill)
    : FTrackName(track), FFillName(fill) {
    CreateHandle(PROGRESS_CLASSW, L"", WS_VISIBLE | PBS_SMOOTH, 0, parent, bounds);
    ::SendMessageW(Handle(), PBM_SETRANGE32, 0, 100);
    Load();
}

void TProgressPanel::Load() {
    FTrack = LoadPicture(FTrackName, Dpi());
    FFill = LoadPicture(FFillName, Dpi());
}

void TProgressPanel::SetPercent(int percent) {
    // The percent is kept unclamped for FillWidth; only the system bar's position is limited to
    // 0..100.
    FPercent = percent;
    ::SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(std::clamp(percent, 0, 100)), 0);
    Invalidate();
}

int TProgressPanel::FillWidth() const {
    return FPercent * Width() / 100;
}

void TProgressPanel::DpiChanged(int dpi) {
    TPaintedControl::DpiChanged(dpi);
    Load();
}

void TProgressPanel::Paint(HDC dc, const RECT& client) {
    FTrack.Draw(dc, client);
    // The layout width is scaled to device pixels and kept within 0..client width, so percents
    // below 0 or above 100 stay inside the bar.
    const int fill = std::clamp(Scale(FillWidth(), Dpi()), 0, static_cast<int>(client.right));
    FFill.DrawInto(dc, RECT{0, 0, fill, client.bottom}, false);
}

} // namespace winui
