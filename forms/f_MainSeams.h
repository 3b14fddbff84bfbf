// The main window's effects on the world outside (appcore/MainEffects.h) as the Qt front end has them: the
// platform's own connection test and end of the process, and the desktop's opener for the installer and for
// web addresses.
#pragma once

#include <string>

#include "appcore/MainEffects.h"

// The program's own effects for the two mirror addresses. The default save folder, the key and the log are
// the caller's to fill in.
TMainEffects DesktopEffects(const std::string& MirrorDX, const std::string& MirrorLT);
