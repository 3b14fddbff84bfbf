// The user's own folders, where a program keeps what it cannot keep beside itself: the user's download folder
// and the folder for a program's state (its log). On POSIX the XDG rules (platform/XdgFolders.h); on Windows
// the known folders Downloads and LocalAppData.
#pragma once

#include <string>

namespace platform {

// The user's download folder, without a trailing delimiter; empty when it is not known.
std::string UserDownloadDir();
// The folder where the user's programs keep their state, without a trailing delimiter ($XDG_STATE_HOME,
// "~/.local/state"; %LOCALAPPDATA% on Windows); empty when it is not known.
std::string UserStateDir();
// True when Dir is a folder this process may create files in.
bool IsWritableFolder(const std::string& Dir);

} // namespace platform
