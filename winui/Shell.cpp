/*
 * Wraps two shell services for a window: ShellExecuteW with the default action, and the COM folder
 * picker, which yields the chosen file-system path or nothing when any step fails.
 */
#include "winui/Shell.h"

#include "winui/Handles.h"

#include <shellapi.h>
#include <shobjidl.h>

namespace winui {

INT_PTR OpenWithShell(HWND owner, const std::wstring& target) {
    return reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(owner, nullptr, target.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
}

std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& title) {
    TComPtr<IFileOpenDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                  dialog.OutVoid())))
        return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // FOS_FORCEFILESYSTEM pairs with SIGDN_FILESYSPATH below, so only folders with a real
    // file-system path can be returned.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(title.c_str());
    if (FAILED(dialog->Show(owner)))
        return std::nullopt; // cancelled
    TComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.Out())))
        return std::nullopt;
    wchar_t* path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path)
        return std::nullopt;
    // The text is copied into the string before CoTaskMemFree releases the buffer GetDisplayName
    // allocated.
    std::wstring folder(path);
    ::CoTaskMemFree(path);
    return folder;
}

} // namespace winui
