#include "tests/support/WineDriver.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

TWineWindow ParseWindow(const std::string& Answer) {
    std::istringstream In(Answer);
    std::string Ok;
    TWineWindow Window;
    In >> Ok >> Window.Handle >> Window.Left >> Window.Top >> Window.Right >> Window.Bottom;
    if (Ok != "ok" || !In)
        throw std::runtime_error("windriver: no window in \"" + Answer + "\"");
    return Window;
}

} // namespace

TWineDriver::TWineDriver(const std::string& Wine, const std::string& DriverExe) {
    int In[2];
    int Out[2];
    if (::pipe(In) != 0 || ::pipe(Out) != 0)
        throw std::runtime_error("windriver: no pipes");
    FPid = ::fork();
    if (FPid == 0) {
        ::dup2(In[0], 0);
        ::dup2(Out[1], 1);
        for (int Fd = 3; Fd < 256; ++Fd)
            ::close(Fd);
        ::execlp(Wine.c_str(), Wine.c_str(), DriverExe.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(In[0]);
    ::close(Out[1]);
    FToDriver = In[1];
    FFromDriver = Out[0];
    if (FPid < 0)
        throw std::runtime_error("windriver: fork failed");
}

TWineDriver::~TWineDriver() {
    if (FToDriver >= 0) {
        const char Quit[] = "quit\n";
        (void)!::write(FToDriver, Quit, sizeof(Quit) - 1);
        ::close(FToDriver);
    }
    if (FPid > 0) {
        for (int I = 0; I < 100; ++I) { // up to 5 s for its own end
            int Status = 0;
            if (::waitpid(FPid, &Status, WNOHANG) == FPid) {
                FPid = -1;
                break;
            }
            ::usleep(50000);
        }
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
    }
    if (FFromDriver >= 0)
        ::close(FFromDriver);
}

std::string TWineDriver::ReadLine(int TimeoutMs) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        const std::size_t End = FBuffer.find('\n');
        if (End != std::string::npos) {
            std::string Line = FBuffer.substr(0, End);
            FBuffer.erase(0, End + 1);
            if (!Line.empty() && Line.back() == '\r')
                Line.pop_back();
            return Line;
        }
        const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
            Deadline - std::chrono::steady_clock::now());
        if (Left.count() <= 0)
            throw std::runtime_error("windriver: no answer in time");
        pollfd Poll{FFromDriver, POLLIN, 0};
        const int Ready = ::poll(&Poll, 1, static_cast<int>(Left.count()));
        if (Ready < 0 && errno == EINTR)
            continue;
        if (Ready <= 0)
            continue;
        char Chunk[4096];
        const ssize_t Got = ::read(FFromDriver, Chunk, sizeof(Chunk));
        if (Got <= 0)
            throw std::runtime_error("windriver: ended");
        FBuffer.append(Chunk, static_cast<std::size_t>(Got));
    }
}

std::string TWineDriver::Ask(const std::vector<std::string>& Command, int TimeoutMs) {
    std::string Line;
    for (const std::string& Word : Command)
        Line += (Line.empty() ? "" : "\t") + Word;
    Line += '\n';
    if (::write(FToDriver, Line.data(), Line.size()) != static_cast<ssize_t>(Line.size()))
        throw std::runtime_error("windriver: cannot send");
    std::string Answer = ReadLine(TimeoutMs);
    if (Answer.rfind("child ", 0) == 0 || Answer == "end") { // a list: read to its end
        while (Answer.size() < 3 || Answer.compare(Answer.size() - 3, 3, "end") != 0)
            Answer += "\n" + ReadLine(TimeoutMs);
    }
    if (Answer.rfind("error", 0) == 0)
        throw std::runtime_error("windriver: " + Line.substr(0, Line.size() - 1) + ": " + Answer);
    return Answer;
}

TWineWindow TWineDriver::WaitWindow(const std::string& Title, int TimeoutMs) {
    return ParseWindow(Ask({"wait", Title, std::to_string(TimeoutMs)}, TimeoutMs + 10000));
}

TWineWindow TWineDriver::WaitClass(const std::string& ClassName, int TimeoutMs) {
    return ParseWindow(Ask({"wait-class", ClassName, std::to_string(TimeoutMs)}, TimeoutMs + 10000));
}

TWineWindow TWineDriver::Find(const std::string& Parent, const std::string& Text) {
    return ParseWindow(Ask({"find", Parent, Text}));
}

std::string TWineDriver::Text(const std::string& Window) {
    return Ask({"text", Window}).substr(3);
}

bool TWineDriver::Checked(const std::string& Window) {
    return Ask({"checked", Window}) == "ok 1";
}

void TWineDriver::Click(const std::string& Window) {
    Ask({"click", Window});
}

TWineDriver::TState TWineDriver::State(const std::string& Window) {
    std::istringstream In(Ask({"state", Window}));
    std::string Ok;
    int Visible = 0, Iconic = 0, Enabled = 0;
    In >> Ok >> Visible >> Iconic >> Enabled;
    return TState{Visible != 0, Iconic != 0, Enabled != 0};
}

void TWineDriver::Mouse(int X, int Y) {
    Ask({"mouse", std::to_string(X), std::to_string(Y)});
}

void TWineDriver::Keys(const std::vector<int>& VirtualKeys) {
    std::vector<std::string> Command{"key"};
    for (const int Key : VirtualKeys)
        Command.push_back(std::to_string(Key));
    Ask(Command);
}

void TWineDriver::Capture(const std::string& Window, const std::string& File) {
    Ask({"capture", Window, WindowsPath(File)});
}

std::string TWineDriver::WindowsPath(const std::string& UnixPath) {
    std::string Path = "Z:" + UnixPath;
    for (char& C : Path)
        if (C == '/')
            C = '\\';
    return Path;
}

} // namespace testsupport
