// A child process started by a test and stopped by its PID (SIGTERM, then SIGKILL) when the object goes.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class TChildProcess {
public:
    TChildProcess() = default;
    ~TChildProcess() { Stop(); }
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    // Starts Argv[0] (searched in PATH) with its output sent to LogFile; throws on failure.
    void Start(const std::vector<std::string>& Argv, const std::string& LogFile);
    // True while the child has not ended.
    bool Running();
    void Stop();
    // Ends the child at once (SIGKILL), as a crash or a killed task would, and waits for it.
    void Kill();
    pid_t Pid() const { return FPid; }
    // The exit status of the child that ended last (0..255), once Running() has seen it end; -1 while it
    // runs, after a signal ended it, or where it cannot be known (the Windows twin).
    int ExitStatus() const { return FExitStatus; }

private:
    pid_t FPid = -1;
    int FExitStatus = -1;
};

// Runs a command line of /bin/sh and waits for it; its exit status (-1 when it did not end normally).
int RunCommand(const std::string& ShellCommand);
// Waits up to TimeoutMs for a TCP connection to 127.0.0.1:Port to succeed.
bool WaitForPort(unsigned short Port, int TimeoutMs);
// Waits Milliseconds on the calling thread. On Windows with the system's Sleep: under Wine, MinGW's
// std::this_thread::sleep_for was seen to return at once on the main thread after some of the client's
// requests had run, which turned every wait of these fixtures into a few microseconds.
void Pause(int Milliseconds);

} // namespace testsupport
