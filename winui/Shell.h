// The shell pieces a window needs: opening a file or an address with its default action, and the folder
// picker. COM must be initialised on the thread.
#pragma once

#include "winui/Win32.h"

#include <optional>
#include <string>

namespace winui {

// Opens a file (the installer) or an address (the mirror, in the browser) with the shell's default action,
// owned by the window: ShellExecuteW, no verb, no parameters, no folder, shown normally. Its result: above 32
// when it worked.
INT_PTR OpenWithShell(HWND owner, const std::wstring& target);

// The shell's folder picker (IFileDialog picking folders) with the title, modal to the owner; the folder
// chosen, or nothing when the user cancelled or the dialog could not be shown.
std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& title);

} // namespace winui
