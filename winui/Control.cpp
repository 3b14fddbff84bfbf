/*
 * Wraps a child window in a TControl by storing the object both as a window property, which
 * FromHandle reads, and as subclass reference data, so SubclassProc hands each message to the
 * virtual WindowProc until WM_NCDESTROY unhooks it. Bounds stay in 96-dpi layout pixels in FBounds
 * and are scaled only when Place and MakeFont apply them, which DpiChanged and ApplyDpi repeat for
 * a new dpi. Containers call Reflect so a parent's notification reaches the child's Reflected. The
 * static helpers read the top-level window's UI state for focus and mnemonic marks, and compose
 * drawing off screen over the parent's background.
 */
#include "winui/Control.h"

#include "winui/Bitmap32.h"
#include "winui/CjkFont.h"
#include "winui/Dpi.h"

#include <vector>
#include <windowsx.h>

namespace winui {

namespace {
constexpr UINT_PTR ControlSubclassId = 0x4B43;            // the one subclass of every control
constexpr wchar_t ControlProperty[] = L"KeltrimaControl"; // the window's control, for FromHandle

// EnumChildWindows callback: appends each window to the vector passed through LPARAM and returns
// TRUE so the walk goes on through every descendant.
BOOL CALLBACK CollectChild(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}
} // namespace

// The subclass and property go before DestroyWindow, so the destroy messages reach only the
// window's own procedure and never this object's virtual WindowProc while it is being destroyed;
// when WM_NCDESTROY already cleared FHandle, nothing is done.
TControl::~TControl() {
    if (FHandle) {
        const HWND window = FHandle;
        ::RemoveWindowSubclass(window, &SubclassProc, ControlSubclassId);
        ::RemovePropW(window, ControlProperty);
        FHandle = nullptr;
        ::DestroyWindow(window);
    }
}

TControl* TControl::FromHandle(HWND window) {
    // A window without the property, such as one not made by a control, yields nullptr.
    return window ? static_cast<TControl*>(::GetPropW(window, ControlProperty)) : nullptr;
}

const wchar_t* TControl::PlainClass(const wchar_t* name) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // Registration happens once per class name; later calls find the class and just return the
    // name.
    if (!::GetClassInfoExW(::GetModuleHandleW(nullptr), name, &existing)) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        // CS_DBLCLKS lets the window receive double-click messages.
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = name;
        ::RegisterClassExW(&windowClass);
    }
    return name;
}

void TControl::CreateHandle(const wchar_t* className, const std::wstring& text, DWORD style, DWORD exStyle,
                            HWND parent, const RECT& bounds) {
    FBounds = bounds;
    // Example: bounds {10,20,110,50} under a 144-dpi parent become {15,30,165,75} on screen.
    FDpi = DpiOf(parent);
    const RECT at = ScaleRect(bounds, FDpi);
    const HWND window = ::CreateWindowExW(exStyle, className, text.c_str(), style | WS_CHILD, at.left, at.top,
                                          at.right - at.left, at.bottom - at.top, parent, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
    // Attach runs even when creation failed; FHandle is then null and the setters and Place do
    // nothing.
    Attach(window, FDpi);
}

void TControl::Attach(HWND window, int dpi) {
    FHandle = window;
    FDpi = dpi;
    if (window) {
        ::SetPropW(window, ControlProperty, this);
        ::SetWindowSubclass(window, &SubclassProc, ControlSubclassId, reinterpret_cast<DWORD_PTR>(this));
    }
}

LRESULT CALLBACK TControl::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self) {
    auto* control = reinterpret_cast<TControl*>(self);
    // WM_NCDESTROY is the window's last message: the hook goes and FHandle is cleared so the
    // destructor does not destroy it again, yet the message still reaches the original procedure.
    if (message == WM_NCDESTROY) {
        ::RemoveWindowSubclass(window, &SubclassProc, ControlSubclassId);
        ::RemovePropW(window, ControlProperty);
        control->FHandle = nullptr;
        return ::DefSubclassProc(window, message, wParam, lParam);
    }
    // Every other message goes to the virtual WindowProc, whose default ends in CallDefault.
    return control->WindowProc(message, wParam, lParam);
}

// DefSubclassProc passes the message to the next procedure in the chain, the system control's or
// the class's own.
LRESULT TControl::CallDefault(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefSubclassProc(FHandle, message, wParam, lParam);
}

LRESULT TControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETCURSOR:
        // Only over the client area; returning TRUE stops the default handling from setting the
        // arrow again.
        if (FHandCursor && LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        // TME_LEAVE is one-shot, so clearing FHovered on WM_MOUSELEAVE lets the next move arm it
        // again and call MouseEnter once more.
        if (FTrackHover && !FHovered) {
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, FHandle, 0};
            ::TrackMouseEvent(&track);
            FHovered = true;
            MouseEnter();
        }
        break;
    case WM_MOUSELEAVE:
        if (FHovered) {
            FHovered = false;
            MouseLeave();
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // The press is still passed on afterwards, so the system control handles it as usual.
        if (OnMouseDown)
            OnMouseDown(message);
        break;
    default:
        break;
    }
    return CallDefault(message, wParam, lParam);
}

bool TControl::Reflected(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

// The child is found where each message carries it: lParam for WM_COMMAND and WM_CTLCOLOR*,
// hwndFrom for WM_NOTIFY, hwndItem for WM_DRAWITEM; other messages return false with result
// untouched.
bool TControl::Reflect(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    HWND child = nullptr;
    switch (message) {
    case WM_COMMAND:
        child = reinterpret_cast<HWND>(lParam);
        break;
    case WM_NOTIFY:
        child = reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
        break;
    case WM_DRAWITEM:
        child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        child = reinterpret_cast<HWND>(lParam);
        break;
    default:
        return false;
    }
    TControl* control = FromHandle(child);
    // A WM_COMMAND from a menu or accelerator has no child window, and FromHandle then gives
    // nullptr.
    return control && control->Reflected(message, wParam, lParam, result);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Example: SetBounds(10, 20, 100, 30) stores {10,20,110,50}.
    FBounds = RECT{left, top, left + width, top + height};
    Place();
}

void TControl::Place() {
    if (!FHandle)
        return;
    const RECT at = ScaleRect(FBounds, FDpi);
    ::SetWindowPos(FHandle, nullptr, at.left, at.top, at.right - at.left, at.bottom - at.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::SetVisible(bool visible) {
    if (FHandle)
        ::ShowWindow(FHandle, visible ? SW_SHOWNA : SW_HIDE);
}

bool TControl::Visible() const {
    // Reads only the window's own WS_VISIBLE style, not whether its ancestors are shown.
    return FHandle && (::GetWindowLongW(FHandle, GWL_STYLE) & WS_VISIBLE) != 0;
}

void TControl::SetEnabled(bool enabled) {
    if (FHandle)
        ::EnableWindow(FHandle, enabled);
}

bool TControl::Enabled() const {
    return FHandle && ::IsWindowEnabled(FHandle);
}

void TControl::SetText(const std::wstring& text) {
    if (FHandle)
        ::SetWindowTextW(FHandle, text.c_str());
}

std::wstring TControl::Text() const {
    if (!FHandle)
        return {};
    // One more character for the terminating null; the string is then cut to the count actually
    // copied.
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(FHandle)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(::GetWindowTextW(FHandle, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TControl::SetFont(int pixelSize, bool bold) {
    FFontSize = pixelSize;
    FFontBold = bold;
    MakeFont();
}

void TControl::MakeFont() {
    // Size 0 keeps the system's font; without a handle nothing is sent, and a later DpiChanged
    // makes the font.
    if (FFontSize <= 0 || !FHandle)
        return;
    TFontHandle font = YaheiFont(FFontSize, FDpi, FFontBold);
    ::SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
    FFont = std::move(font); // the old one only after the window let go of it
}

void TControl::DpiChanged(int dpi) {
    // The dpi is set first so that Place and MakeFont scale with the new value.
    FDpi = dpi;
    Place();
    MakeFont();
    Invalidate();
}

void TControl::ApplyDpi(HWND root, int dpi) {
    std::vector<HWND> children;
    ::EnumChildWindows(root, &CollectChild, reinterpret_cast<LPARAM>(&children));
    for (const HWND child : children)
        if (TControl* control = FromHandle(child))
            control->DpiChanged(dpi);
}

bool TControl::FocusMarksShown(HWND window) {
    // Asked of the top-level window, which TForm answers from its own state.
    return (::SendMessageW(::GetAncestor(window, GA_ROOT), WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

std::wstring TControl::CaptionToDraw(HWND window, const std::wstring& caption, UINT& format) {
    if (AcceleratorsShown(window)) {
        format = 0;
        return caption;
    }
    // Taken out here rather than by DT_HIDEPREFIX, which not every system honours.
    format = DT_NOPREFIX;
    std::wstring plain;
    // Example: "&Save" gives "Save", "a&&b" gives "a&b", and a trailing "&" stays since no letter
    // follows it.
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == L'&' && i + 1 < caption.size())
            ++i; // the mark goes, the letter (or the second "&") stays
        plain += caption[i];
    }
    return plain;
}

bool TControl::AcceleratorsShown(HWND window) {
    return (::SendMessageW(::GetAncestor(window, GA_ROOT), WM_QUERYUISTATE, 0, 0) & UISF_HIDEACCEL) == 0;
}

void TControl::PaintParentBackground(HWND window, HDC dc) {
    ::DrawThemeParentBackground(window, dc, nullptr);
}

void TControl::PaintOverParent(HWND window, HDC target, const RECT& client,
                               const std::function<void(HDC)>& draw) {
    const TBitmap32 canvas(client.right - client.left, client.bottom - client.top);
    // A client area of zero width or height leaves nothing to draw.
    if (canvas.Empty())
        return;
    const TBitmapDC dc(canvas);
    // Background first, then the control's drawing on top, then one copy to target.
    PaintParentBackground(window, dc.Dc());
    draw(dc.Dc());
    ::BitBlt(target, client.left, client.top, canvas.Width(), canvas.Height(), dc.Dc(), 0, 0, SRCCOPY);
}

LRESULT TPaintedControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        RECT client{};
        ::GetClientRect(Handle(), &client);
        const auto draw = [this, &client](HDC dc) { Paint(dc, client); };
        if (message == WM_PAINT) {
            const TPaint paint(Handle());
            PaintOverParent(Handle(), paint.Dc(), client, draw);
        } else {
            PaintOverParent(Handle(), reinterpret_cast<HDC>(wParam), client, draw);
        }
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // all is drawn in WM_PAINT
    default:
        return TControl::WindowProc(message, wParam, lParam);
    }
}

void TControl::Invalidate() const {
    // The erase request is answered by TPaintedControl's WM_ERASEBKGND with 1, so the paint covers
    // everything.
    if (FHandle)
        ::InvalidateRect(FHandle, nullptr, TRUE);
}

} // namespace winui
