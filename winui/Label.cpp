/*
 * Draws a STATIC control's window text itself in the control's font, or the stock GUI font when
 * none is set. It uses its own text colour and can fill a background colour first. TextSize
 * measures the text with the same font in a client DC and converts the size back to layout pixels,
 * and AutoSize passes that size to SetBounds. WindowProc lets labels without handlers pass the
 * mouse to their parent and repaints after a text change. Reflected turns the parent's STN_CLICKED
 * notification into OnClick and answers the colour request with a hollow brush.
 */
#include "winui/Label.h"

#include "winui/Dpi.h"

namespace winui {

TLabel::TLabel(HWND parent, const RECT& bounds, const std::wstring& caption) {
    // SS_NOTIFY makes the static send STN_CLICKED, which Reflected turns into OnClick.
    CreateHandle(L"STATIC", caption, WS_VISIBLE | SS_LEFT | SS_NOTIFY, 0, parent, bounds);
}

void TLabel::SetTextColor(COLORREF color) {
    FTextColor = color;
    Invalidate();
}

void TLabel::SetBackground(COLORREF color) {
    // Nothing here sets FOpaque back to false, so a label stays opaque once it has a background
    // colour.
    FOpaque = true;
    FBackground = color;
    Invalidate();
}

void TLabel::SetWordWrap(bool wrap) {
    FWordWrap = wrap;
    Invalidate();
}

UINT TLabel::TextFormat() const {
    // Paint wraps by FWordWrap, but TextSize chooses by its maxWidth argument, so AutoSize
    // measures one line even for a wrapping label.
    return DT_LEFT | DT_NOPREFIX | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE);
}

SIZE TLabel::TextSize(int maxWidth) const {
    const TClientDC dc(Handle());
    const TSelection font(dc.Dc(),
                          Font() ? static_cast<HGDIOBJ>(Font()) : ::GetStockObject(DEFAULT_GUI_FONT));
    const std::wstring text = Text();
    // A width of 0 with DT_SINGLELINE lets DT_CALCRECT widen the box to the text; with a width,
    // DT_WORDBREAK wraps at it and only the height grows.
    RECT box{0, 0, maxWidth > 0 ? Scale(maxWidth, Dpi()) : 0, 0};
    const UINT format = DT_LEFT | DT_NOPREFIX | DT_CALCRECT | (maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    ::DrawTextW(dc.Dc(), text.c_str(), static_cast<int>(text.size()), &box, format);
    // Back to layout pixels, rounding up, so that the text never loses its last pixel.
    const auto back = [this](LONG length) {
        // A ceiling division: when Dpi() is twice DesignDpi, 21 device pixels give (21·D + 2D − 1)
        // / 2D = 11 layout pixels, not 10.
        return static_cast<LONG>((length * DesignDpi + Dpi() - 1) / Dpi());
    };
    return SIZE{back(box.right - box.left), back(box.bottom - box.top)};
}

void TLabel::AutoSize() {
    const SIZE size = TextSize();
    SetBounds(Bounds().left, Bounds().top, size.cx, size.cy);
}

void TLabel::Paint(HDC dc, const RECT& client) {
    if (FOpaque) {
        const TBrushHandle brush(::CreateSolidBrush(FBackground));
        ::FillRect(dc, &client, brush.Get());
    }
    // This is the same fallback font as TextSize, so the measured size matches what is drawn.
    const TSelection font(dc, Font() ? static_cast<HGDIOBJ>(Font()) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Enabled() ? FTextColor : ::GetSysColor(COLOR_GRAYTEXT));
    const std::wstring text = Text();
    RECT box = client;
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, TextFormat());
}

LRESULT TLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCHITTEST:
        // Only a link takes the mouse; any other label lets it through to its parent (a banner, a title bar).
        if (!OnClick && !OnMouseDown)
            return HTTRANSPARENT;
        break;
    case WM_SETTEXT: {
        const LRESULT result = TPaintedControl::WindowProc(message, wParam, lParam);
        Invalidate(); // the whole box: the old text may have been longer
        return result;
    }
    default:
        break;
    }
    return TPaintedControl::WindowProc(message, wParam, lParam);
}

bool TLabel::Reflected(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message == WM_COMMAND && HIWORD(wParam) == STN_CLICKED && OnClick) {
        OnClick();
        result = 0;
        return true;
    }
    if (message == WM_CTLCOLORSTATIC) {
        // The hollow stock brush fills nothing, so what the parent shows stays behind the text.
        result = reinterpret_cast<LRESULT>(::GetStockObject(NULL_BRUSH));
        return true;
    }
    return false;
}

} // namespace winui
