/*
 * Paints a system auto radio button through custom draw: at the prepaint stage the whole control
 * is drawn into a 32-bit canvas of its own and copied to the screen in one BitBlt. The canvas
 * first gets the parent's background, then a smoothed round box made of anti-aliased discs, then
 * the caption and focus mark by GDI. Checking, grouping and keyboard handling stay with the system
 * button.
 */
#include "winui/RadioButton.h"

#include "winui/Bitmap32.h"
#include "winui/Dpi.h"

#include <algorithm>
#include <cmath>

namespace winui {

namespace {

// Blends a colour over the picture's pixel by a coverage of 0..1 (the picture's alpha is not used: it
// holds what GDI drew).
void BlendPixel(TBitmap32& picture, int x, int y, COLORREF color, double coverage) {
    // Pixels outside the picture or with no coverage are ignored, so DrawRound may scan past the
    // edges; the result is always opaque. Example: coverage 0.5 of 255 over 0 gives lround(127.5)
    // = 128.
    if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height() || coverage <= 0)
        return;
    const double a = std::min(coverage, 1.0);
    const std::uint32_t p = picture.At(x, y);
    const auto mix = [a](unsigned under, unsigned over) {
        return static_cast<std::uint32_t>(std::lround(under * (1 - a) + over * a));
    };
    picture.At(x, y) = 0xFF000000u | mix((p >> 16) & 0xFF, GetRValue(color)) << 16 |
                       mix((p >> 8) & 0xFF, GetGValue(color)) << 8 | mix(p & 0xFF, GetBValue(color));
}

// A disc (or a ring of the given width) with smooth edges, centred at (cx, cy).
void DrawRound(TBitmap32& picture, double cx, double cy, double radius, double ring, COLORREF color) {
    ::GdiFlush();
    // The scanned square reaches one pixel beyond the radius on each side so that the soft edge is
    // covered.
    const int top = static_cast<int>(std::floor(cy - radius - 1));
    const int left = static_cast<int>(std::floor(cx - radius - 1));
    const int size = static_cast<int>(std::ceil(2 * radius + 2));
    for (int y = top; y <= top + size; ++y)
        for (int x = left; x <= left + size; ++x) {
            // The distance is taken from the pixel's centre: at d = radius the coverage is 0.5.
            // With radius 6.5 and ring 1, a pixel at d = 5 gets min(1, 0) = 0, so only the outer
            // band is drawn.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            double coverage = std::clamp(radius + 0.5 - d, 0.0, 1.0);
            if (ring > 0)
                coverage = std::min(coverage, std::clamp(d - (radius - ring) + 0.5, 0.0, 1.0));
            BlendPixel(picture, x, y, color, coverage);
        }
}

} // namespace

TSkinRadioButton::TSkinRadioButton(HWND parent, const RECT& bounds, const std::wstring& caption,
                                   bool firstOfGroup) {
    // BS_AUTORADIOBUTTON lets the system set the check and clear the other buttons of the group.
    CreateHandle(L"BUTTON", caption,
                 WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | (firstOfGroup ? WS_GROUP : 0), 0, parent,
                 bounds);
}

bool TSkinRadioButton::Checked() const {
    return ::SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TSkinRadioButton::SetChecked(bool checked) {
    ::SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    Invalidate();
}

void TSkinRadioButton::SetCheckColor(COLORREF color) {
    FCheckColor = color;
    Invalidate();
}

void TSkinRadioButton::SetTextColor(COLORREF color) {
    FTextColor = color;
    Invalidate();
}

LRESULT TSkinRadioButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Paint covers the whole client with its BitBlt, so the erase is skipped.
    if (message == WM_ERASEBKGND)
        return 1;
    return TControl::WindowProc(message, wParam, lParam);
}

// Returns true when result was set here; false leaves the message to the usual handling.
bool TSkinRadioButton::Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_NOTIFY: {
        const auto* draw = reinterpret_cast<const NMCUSTOMDRAW*>(lParam);
        if (draw->hdr.code != NM_CUSTOMDRAW)
            return false;
        // Only the prepaint stage is taken over; CDRF_SKIPDEFAULT then stops the button from
        // drawing itself.
        if (draw->dwDrawStage != CDDS_PREPAINT)
            return false; // the erase (with the null brush below) and the rest as usual
        RECT client{};
        ::GetClientRect(Handle(), &client);
        Paint(draw->hdc, client, (draw->uItemState & CDIS_FOCUS) != 0);
        result = CDRF_SKIPDEFAULT;
        return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        return true;
    case WM_COMMAND:
        // OnClick is raised on each BN_CLICKED while a handler is set.
        if (HIWORD(wParam) == BN_CLICKED && OnClick)
            OnClick();
        result = 0;
        return true;
    default:
        return false;
    }
}

void TSkinRadioButton::Paint(HDC target, const RECT& client, bool focused) {
    // The round box is drawn with smooth edges into the pixels of a picture of its own, then the rest by GDI.
    TBitmap32 canvas(client.right, client.bottom);
    // A client of zero width or height gives an empty canvas, and nothing is drawn.
    if (canvas.Empty())
        return;
    const TBitmapDC dc(canvas);
    PaintParentBackground(Handle(), dc.Dc());
    const int dpi = Dpi();
    const double box = Scale(13, dpi);
    const double cx = box / 2;
    const double cy = client.bottom / 2.0;
    const bool enabled = Enabled();
    DrawRound(canvas, cx, cy, box / 2, 0, RGB(255, 255, 255));
    // The white disc is outlined by a ring of max(1, dpi / 96) pixels: 1 at 96 dpi, 1.5 at 144.
    DrawRound(canvas, cx, cy, box / 2, std::max(1.0, dpi / 96.0),
              enabled ? RGB(118, 118, 118) : RGB(190, 190, 190));
    if (Checked())
        DrawRound(canvas, cx, cy, box / 2 - Scale(3, dpi), 0, enabled ? FCheckColor : RGB(160, 160, 160));

    UINT prefix = 0;
    // prefix receives DrawText flags that are ORed into the format below.
    const std::wstring caption = CaptionToDraw(Handle(), Text(), prefix);
    const TSelection font(dc.Dc(),
                          Font() ? static_cast<HGDIOBJ>(Font()) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc.Dc(), TRANSPARENT);
    ::SetTextColor(dc.Dc(), enabled ? FTextColor : ::GetSysColor(COLOR_GRAYTEXT));
    RECT text{static_cast<LONG>(box) + Scale(4, dpi), 0, client.right, client.bottom};
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_LEFT | prefix;
    // The DT_CALCRECT call only measures into a copy; its extent places the focus mark around the
    // caption.
    RECT measured = text;
    ::DrawTextW(dc.Dc(), caption.c_str(), static_cast<int>(caption.size()), &measured, format | DT_CALCRECT);
    ::DrawTextW(dc.Dc(), caption.c_str(), static_cast<int>(caption.size()), &text, format);
    if (focused && FocusMarksShown(Handle())) {
        const int height = measured.bottom - measured.top;
        // The mark is the caption's height centred in the client, starting one pixel left of the
        // text, with its right end capped at the client's edge.
        RECT mark{measured.left - 1, (client.bottom - height) / 2,
                  std::min<LONG>(measured.right + 1, client.right), (client.bottom + height) / 2};
        ::DrawFocusRect(dc.Dc(), &mark);
    }
    ::BitBlt(target, 0, 0, client.right, client.bottom, dc.Dc(), 0, 0, SRCCOPY);
}

} // namespace winui
