// The soft drop shadow of a borderless form: a separate top-level window, layered with per-pixel alpha,
// that lies directly beneath its form, 16 pixels (at 96 dpi; more at a higher dpi) larger on every side,
// transparent to the mouse, never activated and without a taskbar button. It follows the form's moves,
// size changes, hides, minimising and restoring by a subclass of the form's window (its message filter),
// and checks every 5 seconds that the form is still there.
//
// The picture is the band of ShadowPicture.h around an area of alpha 0 under the form, so the form is never
// darkened, also where a window manager stacks the shadow above it.
//
// Use: create it with the form (the form owns it), call SetForm(form) once the form's window exists, and
// SetShadowVisible(true) when the form is shown.
#pragma once

#include "winui/Bitmap32.h"
#include "winui/Dpi.h"
#include "winui/ShadowPicture.h"

#include <cstdint>

namespace winui {

class TFormShadow {
public:
    TFormShadow();
    virtual ~TFormShadow();
    TFormShadow(const TFormShadow&) = delete;
    TFormShadow& operator=(const TFormShadow&) = delete;

    // Switches the shadow on (20 ms later) or off (at once). A repeated value changes nothing.
    virtual void SetShadowVisible(bool visible);
    // Attaches the shadow to a top-level form's window (or detaches it with nullptr).
    virtual void SetForm(HWND form);
    // Shifts the shadow to the right and downwards, in pixels at 96 dpi; applied at the next move.
    virtual void SetOffset(int offset);
    // The colour (0x00RRGGBB) goes into the template, which is made once per dpi: set it before the
    // shadow is first shown; a later change keeps the picture.
    virtual void SetShadowColor(std::uint32_t color);
    virtual void SetBlurPasses(int passes);
    // Builds the picture for a form of width x height pixels (at the form's dpi) and shows it in the shadow
    // window; nothing while the shadow is not active or has no form.
    virtual void BuildShadow(int width, int height);
    // Timer handler: the request of SetShadowVisible takes effect.
    virtual void DelayedActivate();
    // Timer handler, every 5 seconds: hides the shadow when its form vanished or was hidden unnoticed.
    virtual void CheckForm();

    // Read-only views for callers and tests.
    HWND Handle() const { return FWindow.Get(); } // the shadow's own window
    HWND Form() const { return FForm; }
    int Offset() const { return FOffset; }
    std::uint32_t ShadowColor() const { return FShadowColor; }
    int BlurPasses() const { return FBlurPasses; }
    bool Active() const { return FActive; }
    bool Requested() const { return FRequested; }
    bool Shown() const { return FShown; }
    int LastWidth() const { return FLastWidth; }
    int LastHeight() const { return FLastHeight; }
    int BuildCount() const { return FBuildCount; }
    const TBitmap32& ShadowBitmap() const { return FShadowBitmap; }
    const TBitmap32& ShadowTemplate() const { return FShadowTemplate; }
    // The band's width in pixels at the dpi the picture was built for.
    int Band() const;

private:
    static LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR self);
    static LRESULT CALLBACK ShadowWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT FilterFormMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void CreateShadowWindow();
    void StartTimer(UINT_PTR id, UINT milliseconds);
    void StopTimers();
    // Builds when the form's size or dpi changed, then places the shadow beneath the form and shows it.
    void FollowForm();
    void ShowShadowWindow(bool show);
    void UpdateLayer();

    TWindowHandle FWindow;
    HWND FForm = nullptr;
    bool FActive = false;
    bool FRequested = false;
    bool FShown = false;
    int FOffset = 0;
    std::uint32_t FShadowColor = 0; // black
    int FBlurPasses = 2;
    TBitmap32 FShadowBitmap;
    TBitmap32 FShadowTemplate;
    int FTemplateDpi = 0;
    int FPictureDpi = DesignDpi;
    bool FDirty = true;
    int FLastWidth = 0;
    int FLastHeight = 0;
    int FBuildCount = 0;
};

} // namespace winui
