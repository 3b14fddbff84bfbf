#include "winui/MessageLoop.h"

namespace winui {

namespace {

constexpr wchar_t WakerClass[] = L"KeltrimaUiWaker";
constexpr UINT WM_WAKE = WM_APP + 0x4B1;

bool IsKey(UINT message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR || message == WM_SYSCHAR;
}

// A thread timer for the time of one loop.
class TThreadTimer {
public:
    explicit TThreadTimer(UINT milliseconds) : FId(::SetTimer(nullptr, 0, milliseconds, nullptr)) {}
    ~TThreadTimer() { ::KillTimer(nullptr, FId); }
    TThreadTimer(const TThreadTimer&) = delete;
    TThreadTimer& operator=(const TThreadTimer&) = delete;
    UINT_PTR Id() const { return FId; }

private:
    UINT_PTR FId;
};

} // namespace

void HandleMessage(MSG& message) {
    const HWND top = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (top && IsKey(message.message)) {
        // A key for a control that was hidden meanwhile (a page switched by the press of the key itself: its
        // WM_CHAR follows the WM_KEYDOWN) goes nowhere. The dialog keys would look for a marked letter
        // starting from a window that is no longer in the visible tree, which Wine's search never leaves.
        if (!::IsWindowVisible(message.hwnd))
            return;
        // The keyboard is used in the window: from now on it shows its focus marks and marked letters.
        if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
            (::SendMessageW(top, WM_QUERYUISTATE, 0, 0) & (UISF_HIDEFOCUS | UISF_HIDEACCEL)) != 0)
            ::SendMessageW(top, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
        if (::SendMessageW(top, WM_PREVIEWKEY, reinterpret_cast<WPARAM>(&message), 0))
            return;
        if ((::GetWindowLongW(top, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && ::IsDialogMessageW(top, &message))
            return;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

bool PumpPendingMessages() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        HandleMessage(message);
    }
    return true;
}

bool RunLoopUntil(const std::function<bool()>& done, UINT tick, const std::function<void()>& onTick) {
    const TThreadTimer timer(tick);
    while (!done()) {
        MSG message{};
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        if (got < 0)
            return false;
        if (message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == timer.Id()) {
            if (onTick)
                onTick();
            continue;
        }
        HandleMessage(message);
    }
    return true;
}

void PumpAllButQuit(UINT wait) {
    ::MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, WM_QUIT - 1, PM_REMOVE) ||
           ::PeekMessageW(&message, nullptr, WM_QUIT + 1, 0xFFFFFFFF, PM_REMOVE))
        HandleMessage(message);
}

TUiWaker::TUiWaker(std::function<void()> onWake) : FOnWake(std::move(onWake)) {
    static const ATOM registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &WindowProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = WakerClass;
        return ::RegisterClassExW(&windowClass);
    }();
    (void)registered;
    FWindow.Reset(::CreateWindowExW(0, WakerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    ::GetModuleHandleW(nullptr), this));
}

TUiWaker::~TUiWaker() = default;

bool TUiWaker::Wake() const {
    return FWindow && ::PostMessageW(FWindow.Get(), WM_WAKE, 0, 0);
}

LRESULT CALLBACK TUiWaker::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (message == WM_WAKE) {
        auto* self = reinterpret_cast<TUiWaker*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && self->FOnWake)
            self->FOnWake();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace winui
