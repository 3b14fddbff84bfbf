#include "tests/download/DownloadFixture.h"

#include "platform/IniFile.h"
#include "public/ClientFiles.h"
#include "tests/support/TempDir.h"

#include <algorithm>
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
        if (Stop) {
            Reports.back().Message += " [Stop was not false]";
        }
        Stop = StopWhen && StopWhen(R);
    };
}

std::string TRecorder::Statuses() const {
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
    const std::string Command = "sha256sum '" + Path + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> Pipe(popen(Command.c_str(), "r"), pclose);
    if (!Pipe) {
        return std::string();
    }
    char Hex[65] = {};
    if (std::fscanf(Pipe.get(), "%64s", Hex) != 1) {
        return std::string();
    }
    return Hex;
}

std::string Sha256OfText(const std::string& Bytes) {
    testsupport::TTempDir Dir;
    return Sha256OfFile(Dir.Write("bytes", Bytes));
}

std::string HttpDate(std::int64_t UnixSeconds) {
    const std::time_t T = static_cast<std::time_t>(UnixSeconds);
    std::tm Tm{};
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

std::optional<TByteRanges> ArrivedIn(const std::string& StateText) {
    platform::TIniDocument State;
    State.Parse(StateText);
    const std::optional<std::string> Ranges = State.Read("server", "Ranges");
    return Ranges ? TByteRanges::Parse(*Ranges) : std::nullopt;
}

std::optional<TByteRanges> ArrivedOf(const std::string& StateFile) {
    return ArrivedIn(IsFilePresent(StateFile) ? testsupport::ReadFile(StateFile) : std::string());
}

::testing::AssertionResult HoldsTheBytes(const std::string& TempFile, const TByteRanges& Parts,
                                         const std::string& Bytes) {
    const std::string Part = testsupport::ReadFile(TempFile);
    for (const TByteRange& R : Parts.Ranges()) {
        if (R.End > Part.size() || Part.compare(R.First, R.Size(), Bytes, R.First, R.Size()) != 0) {
            return ::testing::AssertionFailure()
                   << "the part " << R.First << "-" << R.End - 1 << " is not the file's (temporary file of "
                   << Part.size() << " bytes)";
        }
    }
    return ::testing::AssertionSuccess();
}

std::optional<TByteRange> AskedRange(const std::string& Range, std::optional<std::uint64_t> Length) {
    unsigned long long First = 0, Last = 0;
    char End = 0;
    int Pos = 0;
    if (std::sscanf(Range.c_str(), "bytes=%llu-%llu%c", &First, &Last, &End) == 2) {
        return TByteRange{First, Last + 1};
    }
    if (Length && std::sscanf(Range.c_str(), "bytes=%llu-%n", &First, &Pos) == 1 &&
        static_cast<std::size_t>(Pos) == Range.size()) {
        return TByteRange{First, *Length};
    }
    return std::nullopt;
}

::testing::AssertionResult AsksOnlyForMissing(const std::string& Range, const TByteRanges& Arrived,
                                              std::uint64_t Length) {
    const std::optional<TByteRange> Asked = AskedRange(Range, Length);
    if (!Asked) {
        return ::testing::AssertionFailure() << "no range of the file: \"" << Range << "\"";
    }
    for (const TByteRange& Had : Arrived.Ranges()) {
        if (Asked->First < Had.End && Had.First < Asked->End) {
            return ::testing::AssertionFailure() << Range << " asks for bytes of " << Had.First << "-"
                                                 << Had.End - 1 << ", which had arrived";
        }
    }
    return ::testing::AssertionSuccess();
}

std::vector<testsupport::TNginxServer::TLogEntry> GetsOf(const testsupport::TNginxServer& Nginx,
                                                         const std::string& Uri, std::size_t Skip) {
    std::vector<testsupport::TNginxServer::TLogEntry> Gets;
    for (const testsupport::TNginxServer::TLogEntry& E : Nginx.AccessLog()) {
        if (E.Method == "GET" && E.Uri == Uri) {
            Gets.push_back(E);
        }
    }
    Gets.erase(Gets.begin(), Gets.begin() + static_cast<long>(std::min(Skip, Gets.size())));
    return Gets;
}

std::vector<std::string> KeltrimaGetArgs(const std::string& Url, const std::string& File,
                                         const std::vector<std::string>& Options) {
#ifdef KELTRIMA_GET_EXE
    std::vector<std::string> Args{KELTRIMA_GET_EXE, Url, File};
#else
    std::vector<std::string> Args{Url, File};
#endif
    Args.insert(Args.end(), Options.begin(), Options.end());
    return Args;
}

TKeltrimaGet::TKeltrimaGet(const std::vector<std::string>& Args, const testsupport::TTempDir& Dir,
                           const std::string& Name)
    : FOut(Dir.File(Name.empty() ? "out.txt" : Name + "-out.txt")),
      FErr(Dir.File(Name.empty() ? "err.txt" : Name + "-err.txt")) {
    std::vector<std::string> Copy = Args;
    std::string Program = KELTRIMA_GET_PATH;
    std::vector<char*> Argv{Program.data()};
    for (std::string& A : Copy) {
        Argv.push_back(A.data());
    }
    Argv.push_back(nullptr);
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
    if (FPid > 0 && !FDone) {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
    }
}

int TKeltrimaGet::Wait(int TimeoutMs) {
    for (int Waited = 0; Waited < TimeoutMs; Waited += 5) {
        int Status = 0;
        if (::waitpid(FPid, &Status, WNOHANG) == FPid) {
            FDone = true;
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
        if (GetFileSize64(Path) > 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace downloadtest
