/*
 * Fills a TMainEffects with the two mirror addresses, a connection test and an immediate process
 * end, and leaves its other effects empty.
 */
#include "appcore/MainEffects.h"

#include "appcore/ProgramConstants.h"
#include "platform/Process.h"

TMainEffects SystemEffects(const std::string& MirrorDX, const std::string& MirrorLT) {
    TMainEffects Effects;
    Effects.MirrorDX = MirrorDX;
    Effects.MirrorLT = MirrorLT;
    // Worked out once here and captured by value, so each later connection test reuses this
    // answer.
    const bool MirrorsOnLoopback = IsLoopbackAddress(MirrorDX) && IsLoopbackAddress(MirrorLT);
    Effects.IsOnline = [MirrorsOnLoopback] {
        return MirrorsOnLoopback || platform::InternetGetConnectedState();
    };
    Effects.KillProcess = [] { platform::TerminateCurrentProcess(-1); };
    return Effects;
}
