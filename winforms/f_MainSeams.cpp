/*
 * Adapts the main window's effects to Win32: missing file and address openers become the shell's
 * default action, and paths get backslashes.
 */
#include "winforms/f_MainSeams.h"

#include "platform/win32/WideText.h"
#include "winui/Shell.h"

#include <algorithm>

TMainEffects WithShellOpeners(TMainEffects Effects, HWND Owner) {
    // The shell's result above 32 means it started the file or the browser.
    const auto Open = [Owner](const std::string& Target) {
        return winui::OpenWithShell(Owner, platform::win32::Widen(Target)) > 32;
    };
    // An opener already given is left as it is; only an empty one gets the shell's.
    if (!Effects.OpenFile) {
        Effects.OpenFile = Open;
    }
    if (!Effects.OpenAddress) {
        Effects.OpenAddress = Open;
    }
    return Effects;
}

std::string WindowsPath(std::string Path) {
    std::replace(Path.begin(), Path.end(), '/', '\\');
    return Path;
}
