// The main window's effects for tests that only look at it: two unreachable mirrors, no connection, a shell
// that opens nothing, and an end of the process that does not end it.
#pragma once

#include "appcore/MainEffects.h"

inline TMainEffects QuietSeams() {
    TMainEffects effects;
    effects.MirrorDX = effects.MirrorLT = "http://127.0.0.1:1/a.exe";
    effects.IsOnline = [] { return false; };
    effects.OpenFile = [](const std::string&) { return false; };
    effects.OpenAddress = [](const std::string&) { return false; };
    effects.KillProcess = [] {};
    return effects;
}
