/*
 * Drives one window's taskbar-button progress through ITaskbarList3. The list is dropped at
 * construction if creating it or HrInit fails, after which every call is a no-op. Also flashes a
 * minimised window.
 */
#include "winui/Taskbar.h"

namespace winui {

TTaskbarProgress::TTaskbarProgress(HWND window) : FWindow(window) {
    // A list whose HrInit fails is reset, so Available() reports false.
    if (SUCCEEDED(::CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                     FTaskbar.OutVoid())) &&
        FAILED(FTaskbar->HrInit()))
        FTaskbar.Reset();
}

void TTaskbarProgress::SetProgress(long long done, long long total) {
    if (!FTaskbar)
        return;
    if (total <= 0) {
        FTaskbar->SetProgressState(FWindow, TBPF_INDETERMINATE);
        return;
    }
    FTaskbar->SetProgressState(FWindow, TBPF_NORMAL);
    // A negative done is clamped to 0. For example, 3 of 10 shows the button three tenths full.
    FTaskbar->SetProgressValue(FWindow, static_cast<ULONGLONG>(done < 0 ? 0 : done),
                               static_cast<ULONGLONG>(total));
}

void TTaskbarProgress::SetError() {
    if (FTaskbar)
        FTaskbar->SetProgressState(FWindow, TBPF_ERROR);
}

void TTaskbarProgress::Clear() {
    if (FTaskbar)
        FTaskbar->SetProgressState(FWindow, TBPF_NOPROGRESS);
}

void FlashIfMinimised(HWND window) {
    if (!window || !::IsIconic(window))
        return;
    FLASHWINFO flash{sizeof(flash), window, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    ::FlashWindowEx(&flash);
}

} // namespace winui
