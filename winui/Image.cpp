/*
 * Shows a picture in a STATIC window painted by TPaintedControl, loaded at the control's dpi from
 * its file name and loaded again when the dpi changes.
 */
#include "winui/Image.h"

#include "winui/Pictures.h"

namespace winui {

TImage::TImage(HWND parent, const RECT& bounds, const std::wstring& fileName) {
    CreateHandle(L"STATIC", L"", WS_VISIBLE | SS_NOTIFY, 0, parent, bounds);
    SetPicture(fileName);
}

void TImage::SetPicture(const std::wstring& fileName) {
    FFileName = fileName;
    // An empty name gives an empty picture.
    FPicture = fileName.empty() ? TBitmap32() : LoadPicture(fileName, Dpi());
    Invalidate();
}

void TImage::SetStretch(bool stretch) {
    FStretch = stretch;
    Invalidate();
}

void TImage::DpiChanged(int dpi) {
    TPaintedControl::DpiChanged(dpi);
    if (!FFileName.empty())
        FPicture = LoadPicture(FFileName, dpi);
}

void TImage::Paint(HDC dc, const RECT& client) {
    FPicture.DrawInto(dc, client, FStretch);
}

LRESULT TImage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a click handler the control lets mouse input fall through to the window beneath.
    if (message == WM_NCHITTEST && !OnMouseDown)
        return HTTRANSPARENT;
    return TPaintedControl::WindowProc(message, wParam, lParam);
}

} // namespace winui
