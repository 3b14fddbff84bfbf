/*
 * Paints a container panel entirely in its erase step, in this order: the parent's background or a
 * solid colour, then an optional picture loaded at the panel's dpi, then the caption, then a
 * bevel. Each layer draws over the one before.
 */
#include "winui/SkinPanel.h"

#include "winui/Pictures.h"

namespace winui {

TSkinPanel::TSkinPanel(HWND parent, const RECT& bounds) {
    CreateHandle(PlainClass(L"KeltrimaPanel"), L"", WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                 WS_EX_CONTROLPARENT, parent, bounds);
}

void TSkinPanel::SetColor(COLORREF color) {
    FColor = color;
    Invalidate();
}

void TSkinPanel::SetTransparent(bool transparent) {
    FTransparent = transparent;
    Invalidate();
}

void TSkinPanel::SetPicture(const std::wstring& fileName) {
    FPictureName = fileName;
    // An empty name clears the picture. The name is kept so that DpiChanged can reload the picture
    // at a new dpi.
    FPicture = fileName.empty() ? TBitmap32() : LoadPicture(fileName, Dpi());
    Invalidate();
}

void TSkinPanel::SetBevel(UINT edge) {
    FBevel = edge;
    Invalidate();
}

void TSkinPanel::SetCaptionShown(bool shown) {
    FCaptionShown = shown;
    Invalidate();
}

void TSkinPanel::DpiChanged(int dpi) {
    TControl::DpiChanged(dpi);
    if (!FPictureName.empty())
        FPicture = LoadPicture(FPictureName, dpi);
}

void TSkinPanel::PaintBackground(HDC dc) {
    RECT client{};
    ::GetClientRect(Handle(), &client);
    if (FTransparent) {
        PaintParentBackground(Handle(), dc);
    } else {
        const TBrushHandle brush(::CreateSolidBrush(FColor));
        ::FillRect(dc, &client, brush.Get());
    }
    // Drawn after the fill, so the picture lies over the colour or over the parent's background.
    FPicture.Draw(dc, client);
    if (FCaptionShown) {
        const std::wstring caption = Text();
        const TSelection font(dc, Font() ? static_cast<HGDIOBJ>(Font()) : ::GetStockObject(DEFAULT_GUI_FONT));
        ::SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, RGB(0, 0, 0));
        RECT box = client;
        ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &box,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (FBevel != 0)
        ::DrawEdge(dc, &client, FBevel, BF_RECT);
}

LRESULT TSkinPanel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // Reflect sees every message first. When it claims one, its result is returned and no default
    // processing happens.
    if (Reflect(message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_ERASEBKGND:
        PaintBackground(reinterpret_cast<HDC>(wParam));
        // Returning 1 tells the system the background is already erased, so default erasing does
        // not paint over the panel.
        return 1;
    case WM_PRINTCLIENT:
        PaintBackground(reinterpret_cast<HDC>(wParam));
        return 0;
    default:
        return TControl::WindowProc(message, wParam, lParam);
    }
}

} // namespace winui
