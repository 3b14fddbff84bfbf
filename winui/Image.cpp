#include "winui/Image.h"

#include "winui/Pictures.h"

namespace winui {

TImage::TImage(HWND parent, const RECT& bounds, const std::wstring& fileName) {
    CreateHandle(L"STATIC", L"", WS_VISIBLE | SS_NOTIFY, 0, parent, bounds);
    SetPicture(fileName);
}

void TImage::SetPicture(const std::wstring& fileName) {
    FFileName = fileName;
    FPicture = fileName.empty() ? TBitmap32() : LoadPicture(fileName, Dpi());
    Invalidate();
}

void TImage::SetStretch(bool stretch) {
    FStretch = stretch;
    Invalidate();
}

void TImage::DpiChanged(int dpi) {
    TControl::DpiChanged(dpi);
    if (!FFileName.empty())
        FPicture = LoadPicture(FFileName, dpi);
}

void TImage::Paint(HDC dc) {
    RECT client{};
    ::GetClientRect(Handle(), &client);
    const TBitmap32 canvas(client.right, client.bottom);
    if (canvas.Empty())
        return;
    const TBitmapDC offscreen(canvas);
    PaintParentBackground(Handle(), offscreen.Dc());
    FPicture.DrawInto(offscreen.Dc(), client, FStretch);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, offscreen.Dc(), 0, 0, SRCCOPY);
}

LRESULT TImage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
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
    case WM_NCHITTEST:
        if (!OnMouseDown)
            return HTTRANSPARENT;
        break;
    default:
        break;
    }
    return TControl::WindowProc(message, wParam, lParam);
}

} // namespace winui
