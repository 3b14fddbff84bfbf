// The X display the Windows windows' tests share (tests/windows/wine-session.sh starts it with the Wine
// session): its name, and whether a compositing manager runs on it.
#pragma once

#include <string>

namespace testsupport {

// The display (":N") the session wrote into File; empty when there is none.
std::string WineSessionDisplay(const std::string& File);
// True while a compositing manager owns the compositing selection of the display in DISPLAY.
bool CompositorRunning();

} // namespace testsupport
