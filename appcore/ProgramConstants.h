// The program's constants: the installer's path on the mirrors, the name of the single-instance lock and the
// folders it keeps its downloads and its log in.
#pragma once

#include <string>

// The path of the installer on either mirror, appended to a mirror's scheme, host and port.
inline constexpr const char* KInstallerPath = "/uploads/Keltrima（山东）（完整安装包）.exe";
// The single-instance lock of the user's log-on session (a named mutex on Windows).
inline constexpr const char* KSingleInstanceName = "Travoline_SD";
// The save folder and the log folder, below the program's folder or below the user's own folders.
inline constexpr const char* KSaveSubFolder = "Keltrima/";
inline constexpr const char* KLogSubFolder = "Keltrima/Log/";

// The installer's full address on a mirror given by its scheme, host and optional port.
std::string MirrorAddress(const std::string& Mirror);
// True when the address names a host on the loopback interface (127.0.0.0/8, ::1, localhost).
bool IsLoopbackAddress(const std::string& Address);
