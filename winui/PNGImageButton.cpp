/*
 * Implements an image button with a picture slot for each state (normal, over, down, up, disabled)
 * plus a centred icon. It also has a variant that adds a caption and group latching. Each slot
 * keeps its file name so DpiChanged can reload it at the new DPI. Mouse and enable messages choose
 * FCurrent through Usable, which accepts only loaded pictures. Draw falls back to the normal
 * picture and draws it tiled, stretched with fixed borders, or centred. TPNGImageButtonEx latches
 * a pressed button that has a group index and releases siblings of the same index among the
 * parent's children.
 */
#include "winui/PNGImageButton.h"

#include "winui/Dpi.h"
#include "winui/Pictures.h"

#include <algorithm>

namespace winui {

namespace {

// A length of the picture's pixels back in layout pixels.
int ToLayout(int pixels, int dpi) {
    // MulDiv rounds to the nearest value: 48 picture pixels at a DPI twice DesignDpi give 24.
    return ::MulDiv(pixels, DesignDpi, dpi);
}

} // namespace

TPNGImageButton::TPNGImageButton(HWND parent, const RECT& bounds, const std::wstring& name)
    : TOwnerDrawButton(parent, bounds, name) {}

TPNGImageButton::TSlot& TPNGImageButton::Slot(TPicture which) {
    // This forwards to the const overload so the mapping lives in one switch.
    return const_cast<TSlot&>(static_cast<const TPNGImageButton*>(this)->Slot(which));
}

const TPNGImageButton::TSlot& TPNGImageButton::Slot(TPicture which) const {
    switch (which) {
    case TPicture::Over:
        return FOver;
    case TPicture::Down:
        return FDown;
    case TPicture::Up:
        return FUp;
    case TPicture::Disabled:
        return FDisabled;
    default:
        // None falls here too, so Picture(None) is the normal picture.
        return FImg;
    }
}

const TBitmap32& TPNGImageButton::Picture(TPicture which) const {
    return Slot(which).Picture;
}

bool TPNGImageButton::Usable(TPicture which) const {
    // None is never usable even though it maps to FImg.
    return which != TPicture::None && !Slot(which).Picture.Empty();
}

void TPNGImageButton::SetPicture(TPicture which, const std::wstring& fileName) {
    if (which == TPicture::None)
        return;
    TSlot& slot = Slot(which);
    slot.FileName = fileName;
    // An empty file name empties the slot.
    slot.Picture = fileName.empty() ? TBitmap32() : LoadPicture(fileName, Dpi());
    if (which == TPicture::Disabled)
        FDisabledMade = false;
    PictureChanged(which);
}

void TPNGImageButton::PictureChanged(TPicture which) {
    const TBitmap32& picture = Picture(which);
    if (picture.Empty()) {
        // Clearing FCurrent makes Draw fall back to the normal picture.
        if (which == FCurrent)
            FCurrent = TPicture::None;
    } else if (FAutoSize) {
        const int width = ToLayout(picture.Width(), Dpi());
        const int height = ToLayout(picture.Height(), Dpi());
        const bool normal = which == TPicture::Img;
        // The normal picture sets the size exactly; the others only enlarge it. For example,
        // bounds 40×20 and an over picture of 50×10 give 50×20.
        SetBounds(Bounds().left, Bounds().top, normal || width > Width() ? width : Width(),
                  normal || height > Height() ? height : Height());
    }
    Invalidate();
    if (OnPictureChange)
        OnPictureChange();
}

void TPNGImageButton::SetIcon(const std::wstring& fileName) {
    FIcon.FileName = fileName;
    FIcon.Picture = fileName.empty() ? TBitmap32() : LoadPicture(fileName, Dpi());
    Invalidate();
}

void TPNGImageButton::SetIconOffset(int x, int y) {
    FIconOffsetX = x;
    FIconOffsetY = y;
    Invalidate();
}

void TPNGImageButton::SetStretch(bool value) {
    FStretch = value;
    Invalidate();
}

void TPNGImageButton::SetTile(bool value) {
    FTile = value;
    Invalidate();
}

void TPNGImageButton::SetFixedWidth(int value) {
    FFixedWidth = std::max(value, 0);
    Invalidate();
}

void TPNGImageButton::SetFixedHeight(int value) {
    FFixedHeight = std::max(value, 0);
    Invalidate();
}

void TPNGImageButton::MakeDisabledPicture() {
    // The clone leaves FImg untouched.
    FDisabled.Picture = FImg.Picture.Clone();
    FDisabled.FileName.clear();
    FDisabledMade = true;
    TBitmap32& picture = FDisabled.Picture;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint32_t p = picture.At(x, y);
            // Alpha is kept and each colour channel is divided by 3: 0xFF90C030 becomes
            // 0xFF304010.
            std::uint32_t dimmed = p & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
                dimmed |= (((p >> shift) & 0xFFu) / 3) << shift;
            picture.At(x, y) = dimmed;
        }
}

void TPNGImageButton::DpiChanged(int dpi) {
    TOwnerDrawButton::DpiChanged(dpi);
    // A made disabled picture has no file name; it is rebuilt after the loop from the reloaded
    // FImg.
    for (TSlot* slot : {&FImg, &FOver, &FDown, &FUp, &FDisabled, &FIcon})
        if (!slot->FileName.empty())
            slot->Picture = LoadPicture(slot->FileName, dpi);
    if (FDisabledMade)
        MakeDisabledPicture();
}

void TPNGImageButton::SetCurrentPicture(TPicture which) {
    if (which == FCurrent)
        return;
    FCurrent = which;
    Invalidate();
}

void TPNGImageButton::ShowNormalPicture() {
    if (Usable(TPicture::Img))
        SetCurrentPicture(TPicture::Img);
}

void TPNGImageButton::MouseEnter() {
    TOwnerDrawButton::MouseEnter();
    // A disabled button keeps its picture under the mouse.
    if (!Enabled())
        return;
    if (Usable(TPicture::Over))
        SetCurrentPicture(TPicture::Over);
    if (OnMouseEnter)
        OnMouseEnter();
}

void TPNGImageButton::MouseLeave() {
    TOwnerDrawButton::MouseLeave();
    if (!Enabled())
        return;
    ShowNormalPicture();
    if (OnMouseLeave)
        OnMouseLeave();
}

void TPNGImageButton::LeftDown() {
    if (Usable(TPicture::Down))
        SetCurrentPicture(TPicture::Down);
    if (OnLeftMouseDown)
        OnLeftMouseDown();
}

void TPNGImageButton::LeftUp() {
    // The first usable picture that differs from the current one is chosen. With no Down or Up
    // picture, Over stays current after the press, so the release shows Img.
    for (const TPicture which : {TPicture::Up, TPicture::Over, TPicture::Img})
        if (Usable(which) && which != FCurrent) {
            SetCurrentPicture(which);
            break;
        }
    if (OnLeftMouseUp)
        OnLeftMouseUp();
}

void TPNGImageButton::EnabledChanged(bool enabled) {
    if (enabled) {
        // FCurrent is set directly because Invalidate follows in both branches.
        if (Usable(TPicture::Img))
            FCurrent = TPicture::Img;
    } else {
        if (!Usable(TPicture::Disabled))
            MakeDisabledPicture();
        FCurrent = TPicture::Disabled;
    }
    Invalidate();
}

LRESULT TPNGImageButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    // A double click's second press also shows the down picture.
    case WM_LBUTTONDBLCLK: {
        const LRESULT result = TOwnerDrawButton::WindowProc(message, wParam, lParam);
        if (Handle() && Enabled())
            LeftDown();
        return result;
    }
    case WM_LBUTTONUP: {
        // The click (BN_CLICKED, OnClick) comes first, then the release's picture.
        const LRESULT result = TOwnerDrawButton::WindowProc(message, wParam, lParam);
        if (Handle() && Enabled())
            LeftUp();
        return result;
    }
    case WM_ENABLE: {
        const LRESULT result = TOwnerDrawButton::WindowProc(message, wParam, lParam);
        // A nonzero wParam means the window was enabled.
        EnabledChanged(wParam != FALSE);
        return result;
    }
    default:
        return TOwnerDrawButton::WindowProc(message, wParam, lParam);
    }
}

RECT TPNGImageButton::TargetRect(SIZE client, SIZE picture) {
    RECT r{};
    // The +1 puts the odd pixel on the left: client 11 and picture 4 give left 4 and right 8. A
    // picture larger than the client starts at 0 and is cut at the client's edge.
    r.left = std::max<LONG>(client.cx + 1 - picture.cx, 0) / 2;
    r.top = std::max<LONG>(client.cy + 1 - picture.cy, 0) / 2;
    r.right = std::min<LONG>(r.left + picture.cx, client.cx);
    r.bottom = std::min<LONG>(r.top + picture.cy, client.cy);
    return r;
}

TBitmap32 TPNGImageButton::StretchFixedBorders(const TBitmap32& picture, SIZE client, int fixedWidth,
                                               int fixedHeight) {
    TBitmap32 result = picture.Clone();
    const int h = client.cy;
    const int w = client.cx;
    // This applies only when both borders fit with room between them. With picture height 30,
    // fixedHeight 5 and client 60, rows 0–5 go to 0–5, rows 5–25 stretch to 5–55, and rows 25–30
    // go to 55–60.
    if (fixedHeight > 0 && 2 * fixedHeight < h) {
        TBitmap32 q(result.Width(), h);
        const int ph = result.Height();
        const int pw = result.Width();
        ScaledCopy(result, RECT{0, 0, pw, fixedHeight}, q, RECT{0, 0, pw, fixedHeight});
        ScaledCopy(result, RECT{0, fixedHeight, pw, ph - fixedHeight}, q,
                   RECT{0, fixedHeight, pw, h - fixedHeight});
        ScaledCopy(result, RECT{0, ph - fixedHeight, pw, ph}, q, RECT{0, h - fixedHeight, pw, h});
        result = std::move(q);
    }
    // The width pass works on the result of the height pass, so corners keep their size in both
    // directions.
    if (fixedWidth > 0 && 2 * fixedWidth < w) {
        TBitmap32 q(w, result.Height());
        const int ph = result.Height();
        const int pw = result.Width();
        ScaledCopy(result, RECT{0, 0, fixedWidth, ph}, q, RECT{0, 0, fixedWidth, ph});
        ScaledCopy(result, RECT{fixedWidth, 0, pw - fixedWidth, ph}, q,
                   RECT{fixedWidth, 0, w - fixedWidth, ph});
        ScaledCopy(result, RECT{pw - fixedWidth, 0, pw, ph}, q, RECT{w - fixedWidth, 0, w, ph});
        result = std::move(q);
    }
    return result;
}

void TPNGImageButton::DrawPicture(HDC dc, const RECT& client, const TBitmap32& picture) const {
    if (FTile) {
        for (int y = 0; y < client.bottom; y += picture.Height())
            for (int x = 0; x < client.right; x += picture.Width())
                picture.Draw(dc, RECT{x, y, x + picture.Width(), y + picture.Height()});
    } else if (FStretch) {
        // Fixed borders are kept in layout pixels and scaled to the current DPI here.
        StretchFixedBorders(picture, SIZE{client.right, client.bottom}, Scale(FFixedWidth, Dpi()),
                            Scale(FFixedHeight, Dpi()))
            .Draw(dc, client);
    } else {
        picture.Draw(dc,
                     TargetRect(SIZE{client.right, client.bottom}, SIZE{picture.Width(), picture.Height()}));
    }
}

void TPNGImageButton::Draw(HDC dc, const RECT& client, UINT) {
    // An unset or emptied current slot falls back to the normal picture.
    if (FCurrent == TPicture::None || Picture(FCurrent).Empty())
        FCurrent = TPicture::Img;
    // The disabled picture is shown only when one exists.
    const TPicture shown = Enabled() || !Usable(TPicture::Disabled) ? FCurrent : TPicture::Disabled;
    const TBitmap32& picture = Picture(shown);
    if (picture.Empty()) {
        // A button without pictures shows its bounds.
        const TPenHandle pen(::CreatePen(PS_DASH, 1, RGB(0, 0, 0)));
        const TSelection usePen(dc, pen.Get());
        const TSelection noFill(dc, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc, 0, 0, client.right, client.bottom);
        return;
    }
    DrawPicture(dc, client, picture);
    const TBitmap32& icon = FIcon.Picture;
    if (!icon.Empty()) {
        // The icon is centred, then moved by its offset in layout pixels scaled to the DPI.
        const int x = (client.right - icon.Width()) / 2 + Scale(FIconOffsetX, Dpi());
        const int y = (client.bottom - icon.Height()) / 2 + Scale(FIconOffsetY, Dpi());
        icon.Draw(dc, RECT{x, y, x + icon.Width(), y + icon.Height()});
    }
}

// ---------------------------------------------------------------------------------------------------------

TPNGImageButtonEx::TPNGImageButtonEx(HWND parent, const RECT& bounds, const std::wstring& name)
    : TPNGImageButton(parent, bounds, name) {}

void TPNGImageButtonEx::SetCaption(const std::wstring& caption) {
    FCaption = caption;
    // The window text carries the caption too, so the button is named by it; drawing uses
    // FCaption.
    SetText(caption);
    Invalidate();
}

void TPNGImageButtonEx::SetAlignment(TAlignment alignment) {
    FAlignment = alignment;
    Invalidate();
}

void TPNGImageButtonEx::SetCaptionOffset(int x, int y) {
    FCaptionOffsetX = x;
    FCaptionOffsetY = y;
    Invalidate();
}

void TPNGImageButtonEx::SetCaptionColor(COLORREF color) {
    FCaptionColor = color;
    Invalidate();
}

void TPNGImageButtonEx::SetDown(bool value) {
    // Returning on no change keeps ReleaseGroup's SetDown(false) calls from looping.
    if (value == FDown)
        return;
    FDown = value;
    Invalidate();
    if (FGroupIndex != 0 && FDown)
        ReleaseGroup();
}

void TPNGImageButtonEx::ReleaseGroup() {
    if (!FDown || FGroupIndex == 0)
        return;
    // This walks every child of the parent; only TPNGImageButtonEx siblings with the same nonzero
    // group are released.
    for (HWND sibling = ::GetWindow(::GetParent(Handle()), GW_CHILD); sibling;
         sibling = ::GetWindow(sibling, GW_HWNDNEXT)) {
        auto* other = dynamic_cast<TPNGImageButtonEx*>(FromHandle(sibling));
        if (other && other != this && other->FGroupIndex == FGroupIndex) {
            other->SetDown(false);
            // The released sibling also drops its pressed picture.
            other->ShowNormalPicture();
        }
    }
}

void TPNGImageButtonEx::LeftDown() {
    // Only a group button with a down picture that is not yet down latches; the choice is made
    // before the base shows the down picture.
    const bool latch = Usable(TPicture::Down) && FGroupIndex != 0 && !FDown;
    TPNGImageButton::LeftDown();
    if (latch) {
        FDown = true;
        Invalidate();
        ReleaseGroup();
    }
}

void TPNGImageButtonEx::LeftUp() {
    if (!FDown)
        TPNGImageButton::LeftUp(); // a latched button keeps its pressed picture
}

void TPNGImageButtonEx::MouseEnter() {
    // A latched group button keeps its pressed picture under the mouse but still raises the
    // callbacks.
    if (FDown && FGroupIndex != 0) {
        TOwnerDrawButton::MouseEnter();
        if (Enabled() && OnMouseEnter)
            OnMouseEnter();
        return;
    }
    TPNGImageButton::MouseEnter();
}

void TPNGImageButtonEx::MouseLeave() {
    if (FDown && FGroupIndex != 0) {
        TOwnerDrawButton::MouseLeave();
        if (Enabled() && OnMouseLeave)
            OnMouseLeave();
        return;
    }
    TPNGImageButton::MouseLeave();
}

SIZE TPNGImageButtonEx::CaptionSize(HDC dc) const {
    const TSelection font(dc, Font() ? static_cast<HGDIOBJ>(Font()) : ::GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, FCaption.c_str(), static_cast<int>(FCaption.size()), &size);
    return size;
}

POINT TPNGImageButtonEx::CaptionPosition() const {
    const TClientDC dc(Handle());
    const SIZE text = CaptionSize(dc.Dc());
    RECT client{};
    ::GetClientRect(Handle(), &client);
    // The caption is centred by default; Left and Right keep a margin of 2 layout pixels.
    int x = (client.right - text.cx) / 2;
    if (FAlignment == TAlignment::Left)
        x = Scale(2, Dpi());
    else if (FAlignment == TAlignment::Right)
        x = client.right - text.cx - Scale(2, Dpi());
    const int y = (client.bottom - text.cy) / 2;
    // The position returns in layout pixels with the offsets added, and Draw scales it back, so
    // rounding may move it by a pixel.
    return POINT{ToLayout(x, Dpi()) + FCaptionOffsetX, ToLayout(y, Dpi()) + FCaptionOffsetY};
}

void TPNGImageButtonEx::Draw(HDC dc, const RECT& client, UINT state) {
    TPNGImageButton::Draw(dc, client, state);
    if (FCaption.empty())
        return;
    const POINT at = CaptionPosition();
    const TSelection font(dc, Font() ? static_cast<HGDIOBJ>(Font()) : ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, Enabled() ? FCaptionColor : ::GetSysColor(COLOR_GRAYTEXT));
    // DT_NOPREFIX draws "&" as it stands; the box runs from the position to the client's edges.
    RECT box{Scale(at.x, Dpi()), Scale(at.y, Dpi()), client.right, client.bottom};
    ::DrawTextW(dc, FCaption.c_str(), static_cast<int>(FCaption.size()), &box, DT_NOPREFIX | DT_SINGLELINE);
}

} // namespace winui
