/*
 * Starts a child with fork and execvp, its output appended to a log file, and keeps it by PID
 * until it is reaped. Running reaps it without blocking and keeps its exit status; Stop sends
 * SIGTERM, waits about two seconds, then sends SIGKILL; Kill sends SIGKILL at once. Start stops
 * any earlier child first, so one object holds at most one child.
 */
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

void Pause(int Milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

void TChildProcess::Start(const std::vector<std::string>& Argv, const std::string& LogFile) {
    Stop();
    std::vector<char*> Args;
    for (const std::string& A : Argv) {
        Args.push_back(const_cast<char*>(A.c_str()));
    }
    // execvp needs its argument array to end with a null pointer; the pointers refer to Argv's
    // strings, which the child has as its own copy after fork.
    Args.push_back(nullptr);
    const pid_t Pid = ::fork();
    if (Pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (Pid == 0) {
        // Runs in the child only: the log is opened for appending and takes over standard output
        // and error, and when it cannot be opened the child writes where the parent does.
        const int Fd = ::open(LogFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (Fd >= 0) {
            ::dup2(Fd, 1);
            ::dup2(Fd, 2);
        }
        ::execvp(Args[0], Args.data());
        ::_exit(127);
    }
    FPid = Pid;
    FExitStatus = -1;
}

bool TChildProcess::Running() {
    if (FPid <= 0) {
        return false;
    }
    int Status = 0;
    // With WNOHANG this returns FPid only once the child has ended; clearing FPid then means Stop
    // and Kill send no signal to that PID again.
    if (::waitpid(FPid, &Status, WNOHANG) == FPid) {
        FPid = -1;
        FExitStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
        return false;
    }
    return true;
}

void TChildProcess::Kill() {
    if (FPid <= 0) {
        return;
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
    FExitStatus = -1;
}

void TChildProcess::Stop() {
    if (FPid <= 0) {
        return;
    }
    ::kill(FPid, SIGTERM);
    // 200 rounds of 10 ms give the child about two seconds to end on SIGTERM before SIGKILL.
    for (int i = 0; i < 200; ++i) {
        int Status = 0;
        if (::waitpid(FPid, &Status, WNOHANG) == FPid) {
            FPid = -1;
            return;
        }
        Pause(10);
    }
    ::kill(FPid, SIGKILL);
    int Status = 0;
    ::waitpid(FPid, &Status, 0);
    FPid = -1;
}

int RunCommand(const std::string& ShellCommand) {
    const int Status = std::system(ShellCommand.c_str());
    // system gives -1 when no shell could run, and a command ended by a signal also maps to -1.
    return Status >= 0 && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

} // namespace testsupport
