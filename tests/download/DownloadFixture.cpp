/*
 * Shared download-test helpers. TRecorder copies each progress callback into a TReport and answers
 * Stop through StopWhen. The hashes come from the sha256sum command run through popen.
 * TKeltrimaGet forks and execs the keltrima-get binary with its standard output and error
 * redirected to files. Its Wait polls for the exit and marks the child reaped, so the destructor
 * kills only a child still running. The build must define KELTRIMA_GET_PATH, and defining
 * KELTRIMA_GET_EXE switches the arguments and the Windows flag.
 */
#include "tests/download/DownloadFixture.h"

#include "public/ClientFiles.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef KELTRIMA_GET_PATH
#error "KELTRIMA_GET_PATH must name the keltrima-get executable"
#endif

namespace downloadtest {

THttpDownloadCallback TRecorder::Callback() {
    // The callback captures `this`, so the recorder must outlive every download it is passed to.
    return [this](const THttpDownloadInfo& Info, bool& Stop) {
        TReport R;
        R.Status = Info.Status;
        R.Position = Info.Position;
        R.Size = Info.Size;
        R.Tag = Info.Tag;
        R.Message = Info.Message ? Info.Message : "(null)";
        R.RemainTime = Info.RemainTime;
        R.RemainTimeText = Info.RemainTimeText.Str();
        R.Speed = Info.Speed;
        R.SpeedText = Info.SpeedText.Str();
        R.ResultCode = Info.ResultCode;
        R.Reserved = Info.Reserved;
        Reports.push_back(R);
        // Stop arrives holding whatever the client set before the call. A true value is marked in
        // the message so that tests can check that the client always passes false.
        if (Stop) {
            Reports.back().Message += " [Stop was not false]";
        }
        // Without a StopWhen, the answer is always false.
        Stop = StopWhen && StopWhen(R);
    };
}

std::string TRecorder::Statuses() const {
    // The status value indexes Letters directly, which assumes the statuses run 0 to 4 in the
    // order begin, progress, end, fail, error.
    static const char Letters[] = "BPEFX";
    std::string S;
    for (const TReport& R : Reports) {
        S += Letters[R.Status];
    }
    return S;
}

std::string TRecorder::MessageOf(THttpDownloadStatus Status) const {
    for (const TReport& R : Reports) {
        if (R.Status == Status) {
            return R.Message;
        }
    }
    return std::string();
}

std::string Sha256OfFile(const std::string& Path) {
    // The path is wrapped in single quotes for the shell, and errors are discarded. For a missing
    // file, nothing is printed, so the fscanf below fails and the result is "".
    const std::string Command = "sha256sum '" + Path + "' 2>/dev/null";
    // The pclose deleter closes the pipe and waits for the command on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(Command.c_str(), "r"), pclose);
    if (!Pipe) {
        return std::string();
    }
    // The buffer holds 64 hex digits plus the terminator. `%64s` stops at the space before the
    // file name that sha256sum prints after the hash.
    char Hex[65] = {};
    if (std::fscanf(Pipe.get(), "%64s", Hex) != 1) {
        return std::string();
    }
    return Hex;
}

std::string Sha256OfText(const std::string& Bytes) {
    testsupport::TTempDir Dir;
    // The hash is taken while Dir is still in scope, so text and files are hashed by the same
    // command.
    return Sha256OfFile(Dir.Write("bytes", Bytes));
}

std::string HttpDate(std::int64_t UnixSeconds) {
    const std::time_t T = static_cast<std::time_t>(UnixSeconds);
    std::tm Tm{};
    // gmtime_r gives UTC, and the format always ends in the literal "GMT".
    gmtime_r(&T, &Tm);
    char Buffer[64];
    std::strftime(Buffer, sizeof Buffer, "%a, %d %b %Y %H:%M:%S GMT", &Tm);
    return Buffer;
}

TDateTime DateOf(std::int64_t UnixSeconds) {
    return platform::UnixTimeToDateTime(UnixSeconds);
}

std::shared_ptr<THttpClient> NewResumeClient() {
    auto Client = std::make_shared<THttpClient>();
    Client->SetResume(true);
    Client->SetTimeOut(10000);
    return Client;
}

std::string StateText(const std::string& ContentLen, const std::string& LastModified,
                      const std::string& ETag) {
    // ContentLen and LastModified are inserted exactly as given, so tests can write forms that
    // differ only in text, such as "0100000" for 100000.
    std::string Text = "[server]\r\nContentLen=" + ContentLen + "\r\nLastModified=" + LastModified + "\r\n";
    if (!ETag.empty()) {
        Text += "ETag=" + ETag + "\r\n";
    }
    return Text;
}

#ifdef KELTRIMA_GET_EXE
const bool KeltrimaGetIsWindows = true;
#else
const bool KeltrimaGetIsWindows = false;
#endif

std::vector<std::string> KeltrimaGetArgs(const std::string& Url, const std::string& File) {
#ifdef KELTRIMA_GET_EXE
    return {KELTRIMA_GET_EXE, Url, File};
#else
    return {Url, File};
#endif
}

TKeltrimaGet::TKeltrimaGet(const std::vector<std::string>& Args, const testsupport::TTempDir& Dir,
                           const std::string& Name)
    : FOut(Dir.File(Name.empty() ? "out.txt" : Name + "-out.txt")),
      FErr(Dir.File(Name.empty() ? "err.txt" : Name + "-err.txt")) {
    // Argv points into Copy and Program, which both live until execv in the child. The copy exists
    // because execv needs non-const char pointers.
    std::vector<std::string> Copy = Args;
    std::string Program = KELTRIMA_GET_PATH;
    std::vector<char*> Argv{Program.data()};
    for (std::string& A : Copy) {
        Argv.push_back(A.data());
    }
    Argv.push_back(nullptr);
    // In the child, the output files become descriptors 1 and 2 before exec. If execv fails, the
    // child exits with 127, which Wait reports as the exit code.
    FPid = ::fork();
    if (FPid == 0) {
        const int O = ::open(FOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int E = ::open(FErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(O, 1);
        ::dup2(E, 2);
        ::execv(Program.c_str(), Argv.data());
        ::_exit(127);
    }
}

TKeltrimaGet::~TKeltrimaGet() {
    // Only a child that Wait has not reaped is killed and then waited for. FPid is -1 if fork
    // failed.
    if (FPid > 0 && !FDone) {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
    }
}

int TKeltrimaGet::Wait(int TimeoutMs) {
    // Waited counts the 5 ms sleeps, so TimeoutMs bounds the number of polls.
    for (int Waited = 0; Waited < TimeoutMs; Waited += 5) {
        int Status = 0;
        if (::waitpid(FPid, &Status, WNOHANG) == FPid) {
            FDone = true;
            // FDone keeps the destructor from signalling a PID that has already been reaped.
            return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

void TKeltrimaGet::Signal(int Sig) {
    ::kill(FPid, Sig);
}

std::string TKeltrimaGet::Out() const {
    return testsupport::ReadFile(FOut);
}

std::string TKeltrimaGet::Err() const {
    return testsupport::ReadFile(FErr);
}

bool WaitForFile(const std::string& Path, int TimeoutMs) {
    for (int Waited = 0; Waited < TimeoutMs; Waited += 10) {
        // Requiring a size above 0 means a file that exists but is still empty does not count.
        if (GetFileSize64(Path) > 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace downloadtest
