/*
 * Keeps a layered shadow window beneath a subclassed form. SetForm installs the subclass, and
 * SetShadowVisible arms a 20 ms timer whose DelayedActivate sets FActive and then starts a
 * 5-second watch timer. While the shadow is active, the form's messages drive FollowForm, which
 * rebuilds the picture when the size or dpi changes and moves the shadow just below the form in
 * z-order. Both timers belong to the shadow window and are dispatched by its window procedure.
 */
#include "winui/f_ShadowFrame.h"

#include "winui/Dpi.h"

#include <exception>
#include <string>

namespace winui {

namespace {

constexpr wchar_t ShadowClass[] = L"KeltrimaFormShadow";
constexpr UINT_PTR FilterId = 0x5348; // the form's subclass
constexpr UINT_PTR ActivateTimer = 1;
constexpr UINT_PTR WatchTimer = 2;
constexpr UINT ActivateDelay = 20;
constexpr UINT WatchInterval = 5000;

void Debug(const char* where, const std::exception& error) {
    ::OutputDebugStringA((std::string(where) + error.what()).c_str());
}

} // namespace

TFormShadow::TFormShadow() = default;

// Detaching first removes the subclass so the form cannot call into a destroyed object. Exceptions
// are only logged, because one escaping a noexcept destructor would call std::terminate.
TFormShadow::~TFormShadow() {
    try {
        SetForm(nullptr);
        StopTimers();
    } catch (const std::exception& error) {
        Debug("[TFormShadow.Destroy]", error);
    }
}

int TFormShadow::Band() const {
    return Scale(TShadowDesign::Margin, FPictureDpi);
}

void TFormShadow::CreateShadowWindow() {
    if (FWindow)
        return;
    // A function-local static registers the class once per process; a failed registration is not
    // retried.
    static const ATOM registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &ShadowWindowProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = ShadowClass;
        return ::RegisterClassExW(&windowClass);
    }();
    (void)registered;
    // Not owned, so that no form of the program carries it along; placed by hand beneath its form.
    FWindow.Reset(::CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
                                    ShadowClass, L"", WS_POPUP, -1000, 0, 0, 0, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), this));
}

LRESULT CALLBACK TFormShadow::ShadowWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The this pointer passed to CreateWindowExW arrives with WM_NCCREATE and is stored in
    // GWLP_USERDATA. Messages that come earlier find self null, which the timer branch checks.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TFormShadow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_NCHITTEST:
        return HTTRANSPARENT; // the mouse reaches whatever lies beneath
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_TIMER:
        if (self && wParam == ActivateTimer)
            self->DelayedActivate();
        else if (self && wParam == WatchTimer)
            self->CheckForm();
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

void TFormShadow::StartTimer(UINT_PTR id, UINT milliseconds) {
    CreateShadowWindow();
    // The timers belong to the shadow window, so that window is created on demand. Setting an id
    // that is already running restarts it.
    if (FWindow)
        ::SetTimer(FWindow.Get(), id, milliseconds, nullptr);
}

void TFormShadow::StopTimers() {
    if (FWindow) {
        ::KillTimer(FWindow.Get(), ActivateTimer);
        ::KillTimer(FWindow.Get(), WatchTimer);
    }
}

void TFormShadow::SetShadowVisible(bool visible) {
    if (visible == FRequested)
        return;
    FRequested = visible;
    if (visible) {
        StartTimer(ActivateTimer, ActivateDelay);
    } else {
        // Switching off takes effect at once: FActive drops, the pending activation is cancelled,
        // and the window hides.
        FActive = false;
        StopTimers();
        ShowShadowWindow(false);
    }
}

void TFormShadow::SetForm(HWND form) {
    if (form == FForm)
        return;
    // The subclass is removed first, then the shadow is hidden and both timers stop. FActive and
    // FRequested are left as they were.
    if (FForm) {
        ::RemoveWindowSubclass(FForm, &FormWindowProc, FilterId);
        ShowShadowWindow(false);
        StopTimers();
        FForm = nullptr;
        FShown = false;
    }
    if (form) {
        CreateShadowWindow();
        FForm = form;
        ::SetWindowSubclass(form, &FormWindowProc, FilterId, reinterpret_cast<DWORD_PTR>(this));
        FShown = true;
    }
    // Any change of form marks the picture dirty, so the next build reassembles it even when the
    // size is unchanged.
    FDirty = true;
}

void TFormShadow::SetOffset(int offset) {
    FOffset = offset;
}

void TFormShadow::SetShadowColor(std::uint32_t color) {
    FShadowColor = color & 0xFFFFFFu;
}

void TFormShadow::SetBlurPasses(int passes) {
    FBlurPasses = passes;
}

void TFormShadow::DelayedActivate() {
    // The activation timer is made one-shot by hand: it is killed on its first tick.
    if (FWindow)
        ::KillTimer(FWindow.Get(), ActivateTimer);
    try {
        FActive = FRequested;
        if (FActive && FForm && ::IsWindowVisible(FForm))
            FollowForm();
    } catch (const std::exception& error) {
        Debug("[TFormShadow.DelayedActivate]", error);
    }
    // The watch timer starts even when the form is hidden or activation threw, so CheckForm runs
    // every 5 seconds from then on.
    StartTimer(WatchTimer, WatchInterval);
}

void TFormShadow::CheckForm() {
    // FShown gates the check. Once the check hides the shadow, it does nothing more until
    // FollowForm sets FShown again.
    if (!FShown || !FForm)
        return;
    if (!::IsWindow(FForm) || !::IsWindowVisible(FForm)) {
        ShowShadowWindow(false);
        FShown = false;
    }
}

void TFormShadow::BuildShadow(int width, int height) {
    if (!FForm)
        return;
    const int dpi = DpiOf(FForm);
    // The template depends on colour, passes and dpi, but it is remade only when it is empty or
    // the dpi differs. That is why a later colour change keeps the old picture.
    if (FShadowTemplate.Empty() || FTemplateDpi != dpi) {
        FShadowTemplate = MakeShadowTemplate(FShadowColor, FBlurPasses, dpi);
        FTemplateDpi = dpi;
        FDirty = true;
    }
    if (!FActive || width < 0 || height < 0)
        return;
    const int band = Scale(TShadowDesign::Margin, dpi);
    const int bw = width + 2 * band;
    const int bh = height + 2 * band;
    // For example, a 400 x 300 form with a 16-pixel band needs a 432 x 332 bitmap. Any change of
    // size or dpi replaces the bitmap and forces reassembly.
    if (FShadowBitmap.Width() != bw || FShadowBitmap.Height() != bh || FPictureDpi != dpi) {
        FShadowBitmap = TBitmap32(bw, bh); // all transparent: the area under the form stays so
        FPictureDpi = dpi;
        FDirty = true;
    }
    if (!FDirty)
        return;
    FDirty = false;
    FLastWidth = width;
    FLastHeight = height;
    ++FBuildCount;
    AssembleShadow(FShadowTemplate, dpi, FShadowBitmap);
    UpdateLayer();
}

void TFormShadow::UpdateLayer() {
    CreateShadowWindow();
    if (!FWindow || FShadowBitmap.Empty())
        return;
    const TBitmapDC picture(FShadowBitmap);
    SIZE size{FShadowBitmap.Width(), FShadowBitmap.Height()};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(FWindow.Get(), nullptr, nullptr, &size, picture.Dc(), &origin, 0, &blend,
                          ULW_ALPHA);
}

void TFormShadow::FollowForm() {
    if (!FActive || !FForm || !FWindow)
        return;
    // A minimised, maximised or hidden form hides the shadow instead of moving it.
    if (!::IsWindowVisible(FForm) || ::IsIconic(FForm) || ::IsZoomed(FForm)) {
        ShowShadowWindow(false);
        return;
    }
    RECT form{};
    ::GetWindowRect(FForm, &form);
    const int width = form.right - form.left;
    const int height = form.bottom - form.top;
    if (width != FLastWidth || height != FLastHeight || DpiOf(FForm) != FPictureDpi || FShadowBitmap.Empty())
        BuildShadow(width, height);
    // The shadow's corner sits one band above and to the left of the form, moved back by the
    // offset. For example, a 16-pixel band and a scaled offset of 4 give -12. Passing FForm as the
    // insert-after window puts the shadow directly below the form.
    const int shift = Scale(FOffset, FPictureDpi) - Band();
    ::SetWindowPos(FWindow.Get(), FForm, form.left + shift, form.top + shift, 0, 0,
                   SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    FShown = true;
}

void TFormShadow::ShowShadowWindow(bool show) {
    if (!FWindow)
        return;
    if (show) {
        FollowForm();
    } else if (::IsWindowVisible(FWindow.Get())) {
        ::SetWindowPos(FWindow.Get(), nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
}

LRESULT CALLBACK TFormShadow::FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                             UINT_PTR, DWORD_PTR self) {
    auto* shadow = reinterpret_cast<TFormShadow*>(self);
    // While inactive, the subclass only passes messages on. WM_NCDESTROY still detaches, so the
    // object never keeps a destroyed form.
    if (!shadow->FActive) {
        if (message == WM_NCDESTROY)
            shadow->SetForm(nullptr);
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    return shadow->FilterFormMessage(message, wParam, lParam);
}

LRESULT TFormShadow::FilterFormMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // FForm is copied first because SetForm(nullptr) in the WM_NCDESTROY branch clears it before
    // DefSubclassProc runs.
    const HWND form = FForm;
    // Hiding goes first, so that the shadow never stays behind a form that is gone.
    if (message == WM_DESTROY || (message == WM_SHOWWINDOW && !wParam) ||
        (message == WM_WINDOWPOSCHANGING &&
         (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW)))
        ShowShadowWindow(false);
    if (message == WM_NCDESTROY) {
        SetForm(nullptr);
        return ::DefSubclassProc(form, message, wParam, lParam);
    }
    // The form handles the message first, so WM_WINDOWPOSCHANGED and WM_DPICHANGED see its new
    // position and dpi. Exceptions from the shadow's own work are logged and never cross the
    // window procedure.
    const LRESULT result = ::DefSubclassProc(form, message, wParam, lParam);
    try {
        switch (message) {
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXIMIZED)
                ShowShadowWindow(false);
            break;
        case WM_WINDOWPOSCHANGED: {
            const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (position->flags & SWP_HIDEWINDOW)
                ShowShadowWindow(false);
            else
                FollowForm();
            break;
        }
        case WM_ACTIVATE:
        case WM_DPICHANGED:
            FollowForm(); // back directly beneath the form; a new dpi builds anew
            break;
        default:
            break;
        }
    } catch (const std::exception& error) {
        Debug("[TFormShadow.FormWindowProc]", error);
    }
    return result;
}

} // namespace winui
