// The Windows headers of the Win32 front end, in one place. The target defines UNICODE, so that every call
// without a suffix is the wide one; the texts of the windows are UTF-16 at this edge.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// after <windows.h>, which they need
#include <commctrl.h>
#include <uxtheme.h>
