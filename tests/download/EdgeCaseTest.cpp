// The download's edge cases as a table of alike runs against the fault server, the calls that open
// nothing, and a disk that fills up (a child with a low file-size limit).
#include "tests/download/DownloadFixture.h"

#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "public/ClientFiles.h"
#include "tests/support/FaultServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace downloadtest;
using ::testing::MatchesRegex;
using ::testing::StartsWith;
using testsupport::BinaryPattern;
using testsupport::ReadFile;
using testsupport::TFaultServer;
using testsupport::TTempDir;

namespace {

// These are the same moment in two forms: the Last-Modified header the fault server sends, and the
// text the state file is expected to hold.
const std::string Date = HttpDate(1700000000);
const std::string DateIso = platform::FormatDateTimeIso(DateOf(1700000000));
// The body is 100000 bytes, which is why the expected state texts say "100000".
const std::string Bytes = BinaryPattern(100000, 6);

// A TRun holds everything a Check needs. Its references point at objects of one loop iteration and
// are valid only during that Check.
struct TRun {
    const TTempDir& Dir;
    std::string Target;
    const TRecorder& R;
    const TFaultServer& Server;
    std::int32_t Result;
};

// Prepare runs on the empty folder before the download, and Configure runs on the client after
// NewResumeClient. A null Prepare, Configure, StopWhen or Check is skipped. Result is the expected
// return value of DownloadFile.
struct TEdgeCase {
    const char* Name;
    std::string Answers; // the answers to /f.exe, a JSON list; "@" stands for the body file
    std::function<void(const TTempDir&)> Prepare;
    std::function<void(THttpClient&)> Configure;
    std::function<bool(const TReport&)> StopWhen; // may also raise
    std::int32_t Result;
    const char* Statuses; // a regular expression
    std::string FailText; // the start of the dsFail text; "" for none
    std::function<void(const TRun&)> Check;
};

// Only GETs are counted, so 0 means no body was fetched even if a HEAD was answered.
int GetCount(const TFaultServer& Server) {
    int N = 0;
    for (const auto& Req : Server.Requests()) {
        N += Req.Method == "GET";
    }
    return N;
}

} // namespace

TEST(EdgeCases, Table) {
    // Plain is a single answer: the shared body with a fixed Last-Modified.
    const std::string Plain = R"({"body_file": "@", "last_modified": ")" + Date + R"("})";
    // No length, but a body whose end a cut cannot fake: its last chunk.
    const std::string Slow =
        R"({"body_file": "@", "chunked": true, "trickle": {"bytes": 4000, "delay_ms": 60}})";
    // Each case's answers are the fault server's responses, taken in turn by the requests. In "GET
    // refused", the empty first answer serves the HEAD and the 503 serves the GET. In "above
    // MaxFileSize", the content length 2097152001 is 2000 × 1048576 + 1, one byte over the default
    // limit.
    const std::vector<TEdgeCase> Cases = {
        {"stop at dsBegin: connects, then ends with -1", "[" + Plain + "]", nullptr, nullptr,
         [](const TReport& R) { return R.Status == dsBegin; }, -1, "BE", "",
         [](const TRun& Run) {
             // A stop at dsBegin ends before any request, so the server saw nothing and the end
             // report carries -1.
             EXPECT_TRUE(Run.Server.Requests().empty());
             EXPECT_EQ(Run.R.Reports.back().ResultCode, -1);
         }},
        {"stop at the first dsProgress: 1, side files stay", "[" + Plain + "]", nullptr, nullptr,
         [](const TReport& R) { return R.Status == dsProgress; }, 1, "BPE", "",
         [](const TRun& Run) {
             // Stopping at the first progress report returns 1 and keeps both side files. The
             // state file holds the length and the ISO date from Last-Modified.
             EXPECT_TRUE(IsFilePresent(Run.Target + ".tmp"));
             EXPECT_EQ(ReadFile(Run.Dir.File("f.exe.sdc")), StateText("100000", DateIso));
             EXPECT_FALSE(IsFilePresent(Run.Target));
         }},
        {"no Content-Length: size 0, no resume, remaining time unknown", "[" + Slow + "]",
         [](const TTempDir& D) {
             D.Write("f.exe.tmp", "stale part");
             // A state length of "0" matches the missing Content-Length, yet the stale part must
             // not be resumed.
             D.Write("f.exe.sdc", StateText("0", DateIso));
         },
         nullptr, nullptr, 0, "BP+E", "",
         [](const TRun& Run) {
             // The file ends up holding exactly the body, so the stale part was dropped rather
             // than resumed.
             EXPECT_EQ(ReadFile(Run.Target), Bytes);
             // At least one progress report must have a speed above 0, so the unknown remaining
             // time is checked on a measured report.
             bool Measured = false;
             for (const TReport& R : Run.R.Reports) {
                 EXPECT_EQ(R.Size, 0);
                 if (R.Status == dsProgress && R.Speed > 0) {
                     Measured = true;
                     EXPECT_EQ(R.RemainTime, -1);
                     EXPECT_EQ(R.RemainTimeText, "--:--:--");
                 }
             }
             EXPECT_TRUE(Measured);
             EXPECT_FALSE(Run.Server.Requests().back().HasHeader("Range"));
         }},
        {"no Last-Modified: the date 0 in the state file, the file keeps its own time",
         R"([{"body_file": "@"}])", nullptr, nullptr, [](const TReport& R) { return R.Status == dsProgress; },
         1, "BPE", "",
         [](const TRun& Run) {
             // A missing Last-Modified is stored as the date whose text is "1899-12-30 00:00:00".
             EXPECT_EQ(ReadFile(Run.Dir.File("f.exe.sdc")), StateText("100000", "1899-12-30 00:00:00"));
         }},
        {"no Last-Modified, complete: the file keeps the time of its own last write",
         R"([{"body_file": "@"}])", nullptr, nullptr, nullptr, 0, "BP+E", "",
         [](const TRun& Run) {
             EXPECT_EQ(ReadFile(Run.Target), Bytes);
             // The write time must fall within the last hour, proving that the zero date was not
             // applied to the file.
             EXPECT_GT(GetFileWriteTime(Run.Target), DateOf(std::time(nullptr) - 3600))
                 << "not a date of 1899";
         }},
        {"above MaxFileSize: fails before any transfer", R"([{"body": "", "content_length": "2097152001"}])",
         nullptr, nullptr, nullptr, -1, "BFE", "超过下载文件大小限制！",
         [](const TRun& Run) { EXPECT_EQ(GetCount(Run.Server), 0); }},
        {"MaxFileSize does not apply without resume mode", "[" + Plain + "]", nullptr,
         [](THttpClient& C) {
             // Even a 10-byte limit lets all 100000 bytes through once resume mode is off.
             C.SetResume(false);
             C.SetMaxFileSize(10);
         },
         nullptr, 0, "BP+E", "", [](const TRun& Run) { EXPECT_EQ(ReadFile(Run.Target), Bytes); }},
        {"complete temporary file with matching state: 0 without a GET, the state file stays",
         "[" + Plain + "]",
         [](const TTempDir& D) {
             // The temporary file is already complete and its state matches, so the finish is only
             // the rename, and the state file stays.
             D.Write("f.exe.tmp", Bytes);
             D.Write("f.exe.sdc", StateText("100000", DateIso));
         },
         nullptr, nullptr, 0, "BE", "",
         [](const TRun& Run) {
             EXPECT_EQ(GetCount(Run.Server), 0);
             EXPECT_EQ(ReadFile(Run.Target), Bytes);
             EXPECT_FALSE(IsFilePresent(Run.Target + ".tmp"));
             EXPECT_TRUE(IsFilePresent(Run.Dir.File("f.exe.sdc")));
         }},
        {"temporary file longer than the length: dropped, all again from 0", "[" + Plain + "]",
         [](const TTempDir& D) {
             // At 100005 bytes, the temporary file exceeds the 100000 in its state, so it is
             // dropped.
             D.Write("f.exe.tmp", Bytes + "extra");
             D.Write("f.exe.sdc", StateText("100000", DateIso));
         },
         nullptr, nullptr, 0, "BP+E", "",
         [](const TRun& Run) {
             // The absence of a Range header shows the download restarted from 0, as does the
             // second report's position.
             EXPECT_FALSE(Run.Server.Requests().back().HasHeader("Range"));
             EXPECT_EQ(ReadFile(Run.Target), Bytes);
             EXPECT_EQ(Run.R.Reports[1].Position, 0);
         }},
        {"state file differing in form only: no match, start over", "[" + Plain + "]",
         [](const TTempDir& D) {
             D.Write("f.exe.tmp", Bytes.substr(0, 1000));
             // "0100000" has the same number as "100000" but is compared as text, so the state
             // does not match and the 1000-byte part is discarded.
             D.Write("f.exe.sdc", StateText("0100000", DateIso));
         },
         nullptr, nullptr, 0, "BP+E", "",
         [](const TRun& Run) {
             EXPECT_FALSE(Run.Server.Requests().back().HasHeader("Range"));
             EXPECT_EQ(ReadFile(Run.Target), Bytes);
         }},
        {"a state file written with CR LF or LF, keys in any case, is read alike", "[" + Plain + "]",
         [](const TTempDir& D) {
             D.Write("f.exe.tmp", Bytes.substr(0, 1000));
             // Despite LF lines, other key cases, and spaces around "=", the state is read. The
             // run resumes from the 1000 bytes already there.
             D.Write("f.exe.sdc", "[Server]\ncontentlen = 100000\nLASTMODIFIED=" + DateIso + "\n");
         },
         nullptr, nullptr, 0, "BP+E", "",
         [](const TRun& Run) {
             EXPECT_EQ(Run.Server.Requests().back().Header("Range"), "bytes=1000-");
             EXPECT_EQ(ReadFile(Run.Target), Bytes);
         }},
        {"body shorter than announced: failure, the part stays for the next run",
         R"([{"body_file": "@", "close_after": 60000}])", nullptr, nullptr, nullptr, -1, "BP+FE", "",
         [](const TRun& Run) {
             // The server cuts the connection after 60000 bytes. Depending on where the short body
             // is noticed, either the read failure or the size mismatch text may come.
             EXPECT_THAT(Run.R.MessageOf(dsFail),
                         ::testing::AnyOf(StartsWith("从网络读取文件失败"),
                                          StartsWith("下载文件与服务器上记录的大小不一致")));
             // The part stays exactly 60000 bytes long for the next run to resume.
             EXPECT_EQ(GetFileSize64(Run.Target + ".tmp"), 60000);
             EXPECT_FALSE(IsFilePresent(Run.Target));
         }},
        {"target locked at the end (a folder holds the name): deletion text, the complete temporary file "
         "and its state kept, so that the next run needs only the rename",
         "[" + Plain + "]", [](const TTempDir& D) { D.Write("f.exe/inside", "x"); }, nullptr, nullptr, -1,
         "BP+FE", "删除[",
         [](const TRun& Run) {
             // Writing "f.exe/inside" made "f.exe" a folder, so removing the target fails.
             EXPECT_THAT(Run.R.MessageOf(dsFail), StartsWith("删除[" + Run.Target + "]文件失败:"));
             EXPECT_EQ(ReadFile(Run.Target + ".tmp"), Bytes);
             EXPECT_EQ(ReadFile(Run.Dir.File("f.exe.sdc")), StateText("100000", DateIso));
             // Once the folder is gone, a second run with a fresh client must finish by the rename
             // alone, without another GET.
             std::filesystem::remove_all(Run.Target);
             const int Gets = GetCount(Run.Server);
             TRecorder Next;
             EXPECT_EQ(NewResumeClient()->DownloadFile(Run.Server.BaseUrl() + "/f.exe", Run.Target,
                                                       Next.Callback(), 0, nullptr),
                       0);
             EXPECT_EQ(GetCount(Run.Server), Gets) << "no byte fetched again";
             EXPECT_EQ(ReadFile(Run.Target), Bytes);
             EXPECT_FALSE(IsFilePresent(Run.Target + ".tmp"));
         }},
        {"a link at the target's name, even one to nothing, is replaced by the file", "[" + Plain + "]",
         [](const TTempDir& D) {
             // This is a dangling link at the target's name, pointing at "gone.exe".
             ASSERT_EQ(::symlink(D.File("gone.exe").c_str(), D.File("f.exe").c_str()), 0);
         },
         nullptr, nullptr, 0, "BP+E", "",
         [](const TRun& Run) {
             // symlink_status does not follow links, so a regular file here means the link itself
             // was replaced.
             EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Run.Target)));
             EXPECT_EQ(ReadFile(Run.Target), Bytes);
             // The link's destination was never created, which shows the link was replaced rather
             // than written through.
             EXPECT_FALSE(IsFilePresent(Run.Dir.File("gone.exe")));
         }},
        {"error raised in the callback: finish, then dsError", "[" + Plain + "]", nullptr, nullptr,
         [](const TReport& R) -> bool {
             if (R.Status == dsProgress) {
                 // The exception leaves the recorder's callback into the client. The run still
                 // ends with dsEnd, then dsError carries the text with the method prefix.
                 throw std::runtime_error("callback broke");
             }
             return false;
         },
         -1, "BPEX", "",
         [](const TRun& Run) {
             EXPECT_EQ(Run.R.MessageOf(dsError), "[THttpClient.DownloadFile]callback broke");
             EXPECT_EQ(Run.R.Reports.back().ResultCode, -1);
         }},
        {"HEAD refused: the information text", R"([{"status": 404, "reason": "Not Found"}])", nullptr,
         nullptr, nullptr, -1, "BFE", "获取下载包信息失败", nullptr},
        {"GET refused: the status in LastError", R"([{"body": ""}, {"status": 503, "reason": "Busy"}])",
         nullptr, nullptr, nullptr, -1, "BFE", "[503]Busy", nullptr},
    };

    // The body file is written once for all cases, and its path replaces "@" in each case's
    // answers.
    TTempDir Files;
    const std::string Body = Files.Write("body", Bytes);
    for (const TEdgeCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Each case gets a fresh server, so Requests() and GetCount see only that case's traffic.
        TFaultServer Server(R"({"routes": {"/f.exe": )" + ReplaceAll(C.Answers, "@", Body) + "}}");
        TTempDir Dir;
        if (C.Prepare) {
            C.Prepare(Dir);
        }
        auto Client = NewResumeClient();
        if (C.Configure) {
            C.Configure(*Client);
        }
        TRecorder R;
        R.StopWhen = C.StopWhen;
        const std::string Target = Dir.File("f.exe");
        const std::int32_t Result =
            Client->DownloadFile(Server.BaseUrl() + "/f.exe", Target, R.Callback(), 5, nullptr);
        EXPECT_EQ(Result, C.Result) << R.MessageOf(dsFail) << R.MessageOf(dsError);
        // Statuses is a regular expression, so "BP+E" accepts any number of progress reports, one
        // or more.
        EXPECT_THAT(R.Statuses(), MatchesRegex(C.Statuses));
        if (!C.FailText.empty()) {
            EXPECT_THAT(R.MessageOf(dsFail), StartsWith(C.FailText));
            // When a failure text is expected, GetLastError must hold exactly what dsFail
            // reported.
            EXPECT_EQ(Client->GetLastError(), R.MessageOf(dsFail));
        }
        if (C.Check) {
            C.Check(TRun{Dir, Target, R, Server, Result});
        }
    }
}

TEST(EdgeCases, CallsThatOpenNothing) {
    TFaultServer Server(R"({"responses": [{"body": "x"}]})");
    TTempDir Dir;
    auto Client = NewResumeClient();
    {
        TRecorder R;
        // With an empty save path, only a dsFail report comes, with no dsBegin or dsEnd around it.
        EXPECT_EQ(Client->DownloadFile(Server.BaseUrl() + "/f.exe", "", R.Callback(), 0, nullptr), -1);
        EXPECT_EQ(R.Statuses(), "F");
        EXPECT_EQ(R.MessageOf(dsFail), "下载保存路径为空！");
        EXPECT_EQ(Client->GetLastError(), "下载保存路径为空！");
    }
    {
        TRecorder R;
        // A relative target ends in dsError alone, and no temporary file appears in the working
        // folder.
        EXPECT_EQ(Client->DownloadFile(Server.BaseUrl() + "/f.exe", "setup.exe", R.Callback(), 0, nullptr),
                  -1);
        EXPECT_EQ(R.Statuses(), "X");
        EXPECT_THAT(R.MessageOf(dsError), StartsWith("[THttpClient.DownloadFile]"));
        EXPECT_FALSE(IsFilePresent("setup.exe.tmp"));
    }
    {
        TRecorder R;
        // A non-HTTP URL still gets dsBegin and dsEnd around its failure.
        EXPECT_EQ(Client->DownloadFile("ftp://127.0.0.1/f.exe", Dir.File("f.exe"), R.Callback(), 0, nullptr),
                  -1);
        EXPECT_EQ(R.Statuses(), "BFE");
        EXPECT_EQ(R.MessageOf(dsFail), "URL类型不是HTTP/HTTPS！");
    }
    // None of the three calls reached the server.
    EXPECT_TRUE(Server.Requests().empty());
    // Without a callback nothing is reported and LastError stays as it was.
    Client->SetRetryCount(1);
    const std::string Before = Client->GetLastError();
    // With a null callback, the empty path fails with -1 but leaves GetLastError unchanged.
    EXPECT_EQ(Client->DownloadFile(Server.BaseUrl() + "/f.exe", "", nullptr, 0, nullptr), -1);
    EXPECT_EQ(Client->GetLastError(), Before);
}

// A write that fails for want of space: run in a child whose file-size limit is low (SIGXFSZ ignored, so
// the write fails with EFBIG). The text carries the system's message and the target stays as it was.
TEST(EdgeCases, DiskFullReportsTheWriteFailureAndLeavesTheTargetAlone) {
    testsupport::TNginxServer Nginx;
    const std::string Big = BinaryPattern(1024 * 1024, 2);
    Nginx.AddFile("f.exe", Big);
    TTempDir Dir;
    const std::string Target = Dir.Write("f.exe", "the old installer");
    int Pipe[2];
    ASSERT_EQ(::pipe(Pipe), 0);
    // The limits are set in a child so that they do not affect the test process or the other
    // tests.
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        ::close(Pipe[0]);
        // With SIGXFSZ ignored, a write past the file-size limit fails with EFBIG instead of
        // killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // A 64 KiB limit against a 1 MiB body makes the temporary file's writes fail partway.
        const rlimit Limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &Limit);
        std::string Texts;
        auto Client = NewResumeClient();
        const std::int32_t Result = Client->DownloadFile(
            Nginx.BaseUrl() + "/f.exe", Target,
            [&](const THttpDownloadInfo& Info, bool&) {
                if (Info.Status == dsFail || Info.Status == dsError) {
                    Texts += Info.Message;
                    Texts += '\n';
                }
            },
            0, nullptr);
        // The result and the texts go back through the pipe, because the child's failures cannot
        // reach the parent's test results.
        const std::string Out = std::to_string(Result) + "\n" + Texts;
        (void)!::write(Pipe[1], Out.data(), Out.size());
        ::_exit(0);
    }
    ::close(Pipe[1]);
    std::string Out;
    char Buffer[4096];
    // Reading runs until end of file, which comes once the child has written and exited.
    for (ssize_t N; (N = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0;) {
        Out.append(Buffer, static_cast<std::size_t>(N));
    }
    ::close(Pipe[0]);
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFEXITED(Status));
    // The expected output is -1 followed by exactly one failure text, which carries the system's
    // message for EFBIG.
    EXPECT_EQ(Out, "-1\n写文件失败:" + platform::SysErrorMessage(EFBIG) + "\n");
    EXPECT_EQ(ReadFile(Target), "the old installer");
    // The temporary file cannot exceed the limit set in the child.
    EXPECT_LE(GetFileSize64(Target + ".tmp"), 64 * 1024);
}

// The temporary file cannot take the target's name at the end (made immutable, which stops root too):
// the call must not claim a complete target that is not there.
TEST(EdgeCases, FailedRenameAtTheEndIsAFailure) {
    TFaultServer Server(R"({"routes": {"/f.exe": [{"body": "complete body"}]}})");
    TTempDir Dir;
    const std::string Target = Dir.File("f.exe");
    const std::string Temp = Target + ".tmp";
    bool Immutable = false;
    TRecorder R;
    R.StopWhen = [&](const TReport& Rep) {
        // When the report with position equal to size arrives, the temporary file is made
        // immutable, so the rename that follows must fail. Immutable records success so this is
        // attempted only once.
        if (Rep.Status == dsProgress && Rep.Position == Rep.Size && Rep.Size > 0 && !Immutable) {
            Immutable = std::system(("chattr +i '" + Temp + "' 2>/dev/null").c_str()) == 0;
        }
        return false;
    };
    const std::int32_t Result =
        NewResumeClient()->DownloadFile(Server.BaseUrl() + "/f.exe", Target, R.Callback(), 0, nullptr);
    // The attribute is cleared before the checks so the temporary folder can be removed. If chattr
    // failed, the test is skipped instead.
    if (Immutable) {
        std::system(("chattr -i '" + Temp + "'").c_str());
    } else {
        GTEST_SKIP() << "chattr +i does not work on this file system";
    }
    EXPECT_EQ(Result, -1);
    EXPECT_THAT(R.MessageOf(dsFail), StartsWith("重命名[" + Temp + "]文件失败:"));
    EXPECT_FALSE(IsFilePresent(Target));
    // The complete temporary file is kept after the failed rename.
    EXPECT_EQ(ReadFile(Temp), "complete body");
}
