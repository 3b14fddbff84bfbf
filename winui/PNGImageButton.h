// The picture buttons of the title bars: a button that shows one of five pictures by mouse and enabled
// state (normal, hover, pressed, released, disabled), blended over what lies beneath it. TPNGImageButtonEx
// adds a caption and a sticky "down" state shared by the buttons of one parent with the same group index.
//
// Pictures are named by their file in app/pictures/ and loaded for the button's dpi (1x or @2x). The window
// text is the caption when there is one, else the name given at creation (what a screen reader says of a
// picture-only button). Lengths (offsets, fixed borders) are layout pixels.
#pragma once

#include "winui/Bitmap32.h"
#include "winui/OwnerDrawButton.h"

#include <functional>
#include <string>

namespace winui {

class TPNGImageButton : public TOwnerDrawButton {
public:
    // Which of the five pictures is shown.
    enum class TPicture { None, Img, Over, Down, Up, Disabled };

    TPNGImageButton(HWND parent, const RECT& bounds, const std::wstring& name);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value) { FAutoSize = value; }
    // Sets one of the five pictures from a file of app/pictures/ (empty: none).
    void SetPicture(TPicture which, const std::wstring& fileName);
    void SetPngImg(const std::wstring& fileName) { SetPicture(TPicture::Img, fileName); }
    void SetPngOver(const std::wstring& fileName) { SetPicture(TPicture::Over, fileName); }
    void SetPngDown(const std::wstring& fileName) { SetPicture(TPicture::Down, fileName); }
    void SetPngUp(const std::wstring& fileName) { SetPicture(TPicture::Up, fileName); }
    void SetPngDisabled(const std::wstring& fileName) { SetPicture(TPicture::Disabled, fileName); }
    const TBitmap32& Picture(TPicture which) const;
    TPicture CurrentPicture() const { return FCurrent; }

    // Drawn centred over the picture, shifted by the offsets.
    void SetIcon(const std::wstring& fileName);
    void SetIconOffset(int x, int y);
    // Stretch: the picture scaled over the whole button, its borders of FixedWidth columns and FixedHeight
    // rows kept at their size; Tile: the picture repeated over it.
    void SetStretch(bool value);
    bool Stretch() const { return FStretch; }
    void SetTile(bool value);
    void SetFixedWidth(int value); // negative values are stored as 0
    void SetFixedHeight(int value);
    int FixedWidth() const { return FFixedWidth; }
    int FixedHeight() const { return FFixedHeight; }

    // Makes the disabled picture a copy of the normal one with every colour value divided by 3.
    void MakeDisabledPicture();

    // The centred rectangle a picture of the given size is drawn into on a client area (not stretched).
    static RECT TargetRect(SIZE client, SIZE picture);
    // The three-slice stretch to the client's size: borders of fixedWidth columns and fixedHeight rows (in
    // pixels of the picture) keep their size, the middle is scaled.
    static TBitmap32 StretchFixedBorders(const TBitmap32& picture, SIZE client, int fixedWidth,
                                         int fixedHeight);

    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;
    std::function<void()> OnLeftMouseDown; // left button, while enabled
    std::function<void()> OnLeftMouseUp;
    std::function<void()> OnPictureChange;

    void DpiChanged(int dpi) override;

protected:
    void Draw(HDC dc, const RECT& client, UINT state) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void MouseEnter() override;
    void MouseLeave() override;
    virtual void LeftDown();
    virtual void LeftUp();
    void SetCurrentPicture(TPicture which); // repaints on a change
    void ShowNormalPicture();
    bool Usable(TPicture which) const; // not empty and of positive width

private:
    struct TSlot {
        std::wstring FileName;
        TBitmap32 Picture;
    };
    TSlot& Slot(TPicture which);
    const TSlot& Slot(TPicture which) const;
    void PictureChanged(TPicture which);
    void EnabledChanged(bool enabled);
    void DrawPicture(HDC dc, const RECT& client, const TBitmap32& picture) const;

    bool FAutoSize = true;
    TSlot FImg, FOver, FDown, FUp, FDisabled;
    bool FDisabledMade = false; // FDisabled was made from FImg, not loaded
    TSlot FIcon;
    int FIconOffsetX = 0, FIconOffsetY = 0;
    bool FStretch = false, FTile = false;
    int FFixedWidth = 0, FFixedHeight = 0;
    TPicture FCurrent = TPicture::None;
};

class TPNGImageButtonEx : public TPNGImageButton {
public:
    enum class TAlignment { Left, Right, Center };

    TPNGImageButtonEx(HWND parent, const RECT& bounds, const std::wstring& name);

    // The caption drawn over the picture; it becomes the window text as well.
    void SetCaption(const std::wstring& caption);
    const std::wstring& Caption() const { return FCaption; }
    void SetAlignment(TAlignment alignment);
    void SetCaptionOffset(int x, int y);
    void SetCaptionColor(COLORREF color);
    bool Down() const { return FDown; }
    void SetDown(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    // Where the caption's text box starts (layout pixels), offsets included.
    POINT CaptionPosition() const;
    // Releases every other button of this parent in the same non-zero group while this one is down.
    void ReleaseGroup();

protected:
    void Draw(HDC dc, const RECT& client, UINT state) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void LeftDown() override;
    void LeftUp() override;

private:
    SIZE CaptionSize(HDC dc) const; // device pixels

    std::wstring FCaption;
    TAlignment FAlignment = TAlignment::Center;
    int FCaptionOffsetX = 0, FCaptionOffsetY = 0;
    COLORREF FCaptionColor = RGB(0, 0, 0);
    bool FDown = false;
    int FGroupIndex = 0;
};

} // namespace winui
