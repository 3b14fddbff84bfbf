// The tests' hand on Win32 windows under Wine: windriver.exe (win32/windriver.cpp) run once under wine, kept
// running, and asked one command a line through pipes (find a window by its title, read a child's text or
// check, click, move the mouse, press keys, capture the screen). Start it with DISPLAY and WINEPREFIX set.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// A window as the driver reports it: its handle (hexadecimal) and its rectangle on the screen.
struct TWineWindow {
    std::string Handle;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

class TWineDriver {
public:
    // wine: the wine program; driverExe: windriver.exe. Throws std::runtime_error when it does not start.
    TWineDriver(const std::string& Wine, const std::string& DriverExe);
    ~TWineDriver();
    TWineDriver(const TWineDriver&) = delete;
    TWineDriver& operator=(const TWineDriver&) = delete;

    // Sends one command (its words, joined by tabs) and returns the answer's line(s); throws
    // std::runtime_error when the driver answers "error ..." or goes silent for TimeoutMs.
    std::string Ask(const std::vector<std::string>& Command, int TimeoutMs = 20000);

    TWineWindow WaitWindow(const std::string& Title, int TimeoutMs = 10000);
    TWineWindow WaitClass(const std::string& ClassName, int TimeoutMs = 10000);
    TWineWindow Find(const std::string& Parent, const std::string& Text);
    std::string Text(const std::string& Window);
    bool Checked(const std::string& Window);
    void Click(const std::string& Window);
    // Visible, minimised, enabled; throws when the window is gone.
    struct TState {
        bool Visible, Iconic, Enabled;
    };
    TState State(const std::string& Window);
    void Mouse(int X, int Y);
    void Keys(const std::vector<int>& VirtualKeys);
    // The screen within the window (nullptr-like "0": the whole screen) into File (a Unix path; .png or
    // .bmp).
    void Capture(const std::string& Window, const std::string& File);

    // A Unix path as Wine's drive Z: sees it.
    static std::string WindowsPath(const std::string& UnixPath);

private:
    std::string ReadLine(int TimeoutMs);

    pid_t FPid = -1;
    int FToDriver = -1;
    int FFromDriver = -1;
    std::string FBuffer;
};

} // namespace testsupport
