// The X display the Windows windows' tests share (tests/windows/wine-session.sh starts it with the Wine
// session): its name, and whether a compositing manager runs on it.
#pragma once

#include <string>

namespace testsupport {

// Points DISPLAY at the display (":N") the session wrote into File and returns it; empty, with DISPLAY as it
// was, when there is none.
std::string UseWineSessionDisplay(const std::string& File);
// True while a compositing manager owns the compositing selection of the display in DISPLAY.
bool CompositorRunning();

} // namespace testsupport
