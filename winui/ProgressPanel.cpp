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
    FPercent = percent;
    ::SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(std::clamp(percent, 0, 100)), 0);
    Invalidate();
}

int TProgressPanel::FillWidth() const {
    return FPercent * Width() / 100;
}

void TProgressPanel::DpiChanged(int dpi) {
    TControl::DpiChanged(dpi);
    Load();
}

void TProgressPanel::Paint(HDC dc) {
    RECT client{};
    ::GetClientRect(Handle(), &client);
    const TBitmap32 canvas(client.right, client.bottom);
    if (canvas.Empty())
        return;
    const TBitmapDC offscreen(canvas);
    PaintParentBackground(Handle(), offscreen.Dc());
    FTrack.Draw(offscreen.Dc(), client);
    const int fill = std::clamp(Scale(FillWidth(), Dpi()), 0, static_cast<int>(client.right));
    FFill.DrawInto(offscreen.Dc(), RECT{0, 0, fill, client.bottom}, false);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, offscreen.Dc(), 0, 0, SRCCOPY);
}

LRESULT TProgressPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        const TPaint paint(Handle());
        Paint(paint.Dc());
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return TControl::WindowProc(message, wParam, lParam);
    }
}

} // namespace winui
