// The main window's effects on the world outside (appcore/MainEffects.h) as the Win32 front end has them:
// the shell's default action (ShellExecuteW) for the installer and for web addresses, owned by the window.
#pragma once

#include "appcore/MainEffects.h"
#include "winui/Win32.h"

// Effects with the shell's two openers, owned by Owner, where none was given.
TMainEffects WithShellOpeners(TMainEffects Effects, HWND Owner);

// A path as Windows writes it: every "/" turned into "\" (the layers below take both).
std::string WindowsPath(std::string Path);
