// One file over several ranged connections, against real servers: a mirror that caps each connection
// (nginx limit_rate), one that ignores ranges, wrong answers for one slice, kills at random moments and the
// resume that follows them, a state file of the one-stream form, a file changed between runs, and a stop.
// Every file is checked to the byte, and the parts the state file names as arrived are checked against the
// temporary file whenever a run has ended.
#include "tests/download/DownloadFixture.h"

#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "public/ByteRanges.h"
#include "public/ClientFiles.h"
#include "tests/support/FaultServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <thread>

using namespace downloadtest;
using testsupport::BinaryPattern;
using testsupport::ReadFile;
using testsupport::TFaultServer;
using testsupport::TNginxServer;
using testsupport::TTempDir;

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;
const std::string Date = HttpDate(1700000000);

std::string KeyOf(const std::string& StateFile, const std::string& Key) {
    platform::TIniDocument State;
    State.Parse(testsupport::ReadFile(StateFile));
    return State.Read("server", Key).value_or("-");
}

// A client in resume mode over N connections.
std::shared_ptr<THttpClient> Client(int Connections) {
    auto C = NewResumeClient();
    C->SetConnections(Connections);
    return C;
}

// The fault server's answer: a body file with date and tag, plus extra keys.
std::string Answer(const std::string& BodyFile, const std::string& Extra = "") {
    return R"({"body_file": ")" + BodyFile + R"(", "last_modified": ")" + Date + R"(", "etag": "\"v1\"")" +
           (Extra.empty() ? "" : ", " + Extra) + "}";
}

} // namespace

// A mirror that caps each connection: the file comes over as many connections as asked (no slice below
// 2 MiB), each asking for its own range, the ranges together exactly the file; one connection is today's
// single stream. The progress is one report stream on the calling thread, and ends at the whole size.
TEST(Parallel, ACappedMirrorServesSlicesOverSeveralConnections) {
    const std::string Bytes = BinaryPattern(12 * MiB + 7, 3);
    TNginxServer Nginx(false, "8m");
    Nginx.AddFile("f.exe", Bytes);
    platform::SetFileWriteTime(Nginx.Root() + "/f.exe", DateOf(1700000000));
    struct TCase {
        int Connections;
        std::size_t Opened; // connections that fetched bytes
    };
    for (const TCase C : {TCase{1, 1}, TCase{2, 2}, TCase{4, 4}, TCase{16, 6}}) {
        SCOPED_TRACE(std::to_string(C.Connections) + " connections");
        TTempDir Dir;
        const std::string Target = Dir.File("f.exe");
        const std::size_t Before = GetsOf(Nginx).size();
        TRecorder R;
        std::set<std::thread::id> ReportThreads;
        const THttpDownloadCallback Record = R.Callback();
        const auto Started = std::chrono::steady_clock::now();
        const int Result = Client(C.Connections)
                               ->DownloadFile(
                                   Nginx.BaseUrl() + "/f.exe", Target,
                                   [&](const THttpDownloadInfo& Info, bool& Stop) {
                                       ReportThreads.insert(std::this_thread::get_id());
                                       Record(Info, Stop);
                                   },
                                   0, nullptr);
        const auto Took = std::chrono::steady_clock::now() - Started;
        ASSERT_EQ(Result, 0) << R.MessageOf(dsFail);
        std::printf("12 MiB from a mirror capped at 8 MiB/s a connection, %d connections: %.2f s\n",
                    C.Connections, std::chrono::duration<double>(Took).count());
        EXPECT_EQ(Sha256OfFile(Target), Sha256OfText(Bytes));
        EXPECT_FALSE(IsFilePresent(Target + ".tmp"));
        EXPECT_FALSE(IsFilePresent(Target + ".sdc"));
        EXPECT_EQ(GetFileWriteTime(Target), DateOf(1700000000));

        const std::vector<TNginxServer::TLogEntry> Gets = GetsOf(Nginx, "/f.exe", Before);
        std::set<unsigned long> Connections;
        TByteRanges Asked;
        std::uint64_t Sent = 0;
        for (const TNginxServer::TLogEntry& E : Gets) {
            Connections.insert(E.Connection);
            Sent += E.BytesSent;
            if (C.Connections == 1) {
                EXPECT_EQ(E.Status, 200);
                EXPECT_EQ(E.Range, "") << "one stream asks for no range";
                continue;
            }
            EXPECT_EQ(E.Status, 206);
            const std::optional<TByteRange> Range = AskedRange(E.Range);
            ASSERT_TRUE(Range) << E.Range;
            Asked.Add(Range->First, Range->End);
        }
        EXPECT_EQ(Connections.size(), C.Opened);
        if (C.Connections > 1) {
            EXPECT_EQ(Asked.Text(), "0-" + std::to_string(Bytes.size() - 1));
        }
        std::printf("  bytes sent beyond the file's: %llu\n",
                    static_cast<unsigned long long>(Sent - Bytes.size()));

        std::int64_t Last = 0;
        for (const TReport& Report : R.Reports) {
            if (Report.Status == dsProgress) {
                EXPECT_GE(Report.Position, Last);
                EXPECT_EQ(Report.Size, static_cast<std::int64_t>(Bytes.size()));
                Last = Report.Position;
            }
        }
        EXPECT_EQ(Last, static_cast<std::int64_t>(Bytes.size()));
        EXPECT_EQ(R.Statuses().front(), 'B');
        EXPECT_EQ(R.Statuses().back(), 'E');
        EXPECT_EQ(ReportThreads, std::set<std::thread::id>{std::this_thread::get_id()});
    }
}

// A server that answers the first slice's range with the whole file gets today's single stream: one GET,
// the whole body, the file byte-exact.
// A mirror that sends each answer's first MiB at full speed and caps the rest at 2 MiB/s: the first
// connection, fast at first, has the others start once the cap holds, and the file comes over all four.
// (Uncapped, the first alone is faster than the others would make it: the benchmark shows that.)
TEST(Parallel, AMirrorThatSlowsDownAfterAFirstBurstGetsEveryConnection) {
    const std::string Bytes = BinaryPattern(16 * MiB, 11);
    TNginxServer Nginx(false, "2m", "1m");
    Nginx.AddFile("f.exe", Bytes);
    TTempDir Dir;
    const std::string Target = Dir.File("f.exe");
    TRecorder R;
    ASSERT_EQ(Client(4)->DownloadFile(Nginx.BaseUrl() + "/f.exe", Target, R.Callback(), 0, nullptr), 0)
        << R.MessageOf(dsFail);
    EXPECT_EQ(Sha256OfFile(Target), Sha256OfText(Bytes));
    std::set<unsigned long> Connections;
    for (const TNginxServer::TLogEntry& E : GetsOf(Nginx)) {
        Connections.insert(E.Connection);
    }
    EXPECT_EQ(Connections.size(), 4u);
}

TEST(Parallel, AServerThatIgnoresRangesGivesOneStream) {
    TTempDir Dir;
    const std::string Bytes = BinaryPattern(6 * MiB, 4);
    TFaultServer Server(R"({"routes": {"/f.exe": [)" +
                        Answer(Dir.Write("body", Bytes), R"("range": "ignore")") + "]}}");
    const std::string Target = Dir.File("f.exe");
    TRecorder R;
    ASSERT_EQ(Client(4)->DownloadFile(Server.BaseUrl() + "/f.exe", Target, R.Callback(), 0, nullptr), 0)
        << R.MessageOf(dsFail);
    EXPECT_EQ(Sha256OfFile(Target), Sha256OfText(Bytes));
    std::vector<std::string> Asked;
    for (const testsupport::TRecordedRequest& Request : Server.Requests()) {
        Asked.push_back(Request.Method + " " + Request.Header("Range"));
    }
    EXPECT_EQ(Asked, (std::vector<std::string>{"HEAD ", "GET bytes=0-2097151"}));
    EXPECT_FALSE(IsFilePresent(Target + ".sdc"));
}

// A 206 for a later slice that is not what was asked fails the download: nothing takes the target's name,
// and the temporary file keeps the parts that arrived, which the state file names. A server that answered a
// part with another part is asked for the rest in one stream next time, which then ends byte-exact.
TEST(Parallel, AWrongAnswerForOneSliceFailsAndLeavesNothingWrong) {
    TTempDir Files;
    const std::string Bytes = BinaryPattern(8 * MiB, 5);
    const std::string Body = Files.Write("body", Bytes);
    struct TCase {
        const char* Name;
        std::string Fault;
        std::string Text;
        bool OneStream;
    };
    const TCase Cases[] = {
        {"another range", R"({"shift": 1000})", "服务器返回的数据范围与请求不符！", true},
        {"another complete length", R"({"complete": 8388609})", "下载文件与服务器上记录的大小不一致，请重试!",
         true},
        {"another Content-Length", R"({"length": 2097151})", "下载文件与服务器上记录的大小不一致，请重试!",
         true},
        {"another entity tag", R"({"etag": "\"v2\""})", "服务器上的文件在下载过程中已更改，请重试！", false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTempDir Dir;
        const std::string Target = Dir.File("f.exe");
        {
            // Slow enough that the first slice is still under way when a later one fails.
            TFaultServer Wrong(
                R"({"routes": {"/f.exe": [)" +
                Answer(Body, R"("trickle": {"bytes": 65536, "delay_ms": 5}, "part_fault": )" + C.Fault) +
                "]}}");
            TRecorder R;
            EXPECT_EQ(Client(4)->DownloadFile(Wrong.BaseUrl() + "/f.exe", Target, R.Callback(), 0, nullptr),
                      -1);
            EXPECT_EQ(R.MessageOf(dsFail), C.Text);
            EXPECT_FALSE(IsFilePresent(Target));
            ASSERT_TRUE(IsFilePresent(Target + ".tmp"));
            const std::optional<TByteRanges> Arrived = ArrivedOf(Target + ".sdc");
            ASSERT_TRUE(Arrived) << ReadFile(Target + ".sdc");
            EXPECT_TRUE(HoldsTheBytes(Target + ".tmp", *Arrived, Bytes));
            EXPECT_EQ(KeyOf(Target + ".sdc", "OneStream"), C.OneStream ? "1" : "-");
            EXPECT_EQ(KeyOf(Target + ".sdc", "ContentLen"), std::to_string(Bytes.size()));
        }
        if (!C.OneStream) {
            continue;
        }
        const std::string Kept = ReadFile(Target + ".sdc");
        TFaultServer Right(R"({"routes": {"/f.exe": [)" + Answer(Body) + "]}}");
        TRecorder R;
        ASSERT_EQ(Client(4)->DownloadFile(Right.BaseUrl() + "/f.exe", Target, R.Callback(), 0, nullptr), 0)
            << R.MessageOf(dsFail);
        EXPECT_EQ(Sha256OfFile(Target), Sha256OfText(Bytes));
        const auto Requests = Right.Requests();
        ASSERT_EQ(Requests.size(), 2u);
        const std::uint64_t From = ArrivedIn(Kept).value_or(TByteRanges()).PrefixEnd();
        EXPECT_EQ(Requests[1].Header("Range"), From > 0 ? "bytes=" + std::to_string(From) + "-" : "")
            << "one stream, from the end of the part that begins the file: " << Kept;
    }
}

// SIGKILL at random moments of parallel transfers, each continued by the next run: after every kill the
// parts the state file names hold the file's bytes, the next run asks only for parts that were missing,
// and every completed file is byte-exact. The bytes nginx sent more than once are counted.
TEST(Parallel, KillsAtRandomMomentsThenResumesThatAskOnlyForTheMissingParts) {
    const std::string Bytes = BinaryPattern(16 * MiB, 6);
    TNginxServer Nginx(false, "2m");
    Nginx.AddFile("f.exe", Bytes);
    TTempDir Dir;
    const unsigned Seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(Seed));
    std::mt19937 Random(Seed);
    std::uniform_int_distribution<int> AfterProgress(0, 500);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);

    // Per run: the parts missing when it started (none: a fresh file), and whether it was killed.
    struct TRun {
        std::optional<TByteRanges> ArrivedBefore;
        int Cycle = 0;
    };
    std::vector<TRun> Runs;
    int Kills = 0, Cycles = 0;
    std::optional<TByteRanges> Arrived; // as the last run left them
    std::string Target = Dir.File("f0.exe");
    while (Kills < 25 && std::chrono::steady_clock::now() < Deadline) {
        Runs.push_back({Arrived, Cycles});
        TKeltrimaGet Run({Nginx.BaseUrl() + "/f.exe", Target}, Dir);
        // Killed once it has fetched bytes of its own (the state file names more), at a random moment after;
        // every fourth run of a file is left to finish.
        const bool Kill = (Runs.size() % 4) != 0;
        if (Kill) {
            const std::uint64_t Had = Arrived ? Arrived->Total() : 0;
            const auto Wait = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < Wait &&
                   ArrivedOf(Target + ".sdc").value_or(TByteRanges()).Total() <= Had &&
                   !IsFilePresent(Target)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(AfterProgress(Random)));
            Run.Signal(SIGKILL);
        }
        const int Code = Run.Wait(30000);
        if (Code == 0) {
            ASSERT_EQ(Sha256OfFile(Target), Sha256OfText(Bytes)) << Run.Err();
            ++Cycles;
            Arrived.reset();
            Target = Dir.File("f" + std::to_string(Cycles) + ".exe");
            continue;
        }
        ASSERT_TRUE(Kill) << Run.Err();
        ++Kills;
        EXPECT_FALSE(IsFilePresent(Target)) << "a killed run leaves no target";
        Arrived = ArrivedOf(Target + ".sdc");
        if (Arrived) {
            EXPECT_TRUE(HoldsTheBytes(Target + ".tmp", *Arrived, Bytes)) << "after kill " << Kills;
        }
    }
    std::printf("keltrima-get killed %d times in %d completed files\n", Kills, Cycles);
    EXPECT_GE(Kills, 20);
    EXPECT_GE(Cycles, 3);

    // nginx logs an answer once it has ended: a killed one when it finds the connection gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::vector<TNginxServer::TLogEntry> Log = Nginx.AccessLog();
    // Each run begins with its HEAD, on a new connection: the runs' requests lie between their HEADs'.
    std::vector<unsigned long> Starts;
    for (const TNginxServer::TLogEntry& E : Log) {
        if (E.Method == "HEAD") {
            Starts.push_back(E.Connection);
        }
    }
    std::sort(Starts.begin(), Starts.end());
    ASSERT_EQ(Starts.size(), Runs.size()) << "one HEAD per run";
    std::map<int, std::uint64_t> SentPerCycle;
    for (const TNginxServer::TLogEntry& E : Log) {
        if (E.Method != "GET") {
            continue;
        }
        const std::size_t RunIndex =
            static_cast<std::size_t>(std::upper_bound(Starts.begin(), Starts.end(), E.Connection) -
                                     Starts.begin()) -
            1;
        ASSERT_LT(RunIndex, Runs.size());
        const TRun& R = Runs[RunIndex];
        SentPerCycle[R.Cycle] += E.BytesSent;
        EXPECT_TRUE(AsksOnlyForMissing(E.Range, R.ArrivedBefore.value_or(TByteRanges()), Bytes.size()))
            << "run " << RunIndex;
    }
    std::uint64_t Twice = 0;
    for (int Cycle = 0; Cycle < Cycles; ++Cycle) {
        EXPECT_GE(SentPerCycle[Cycle], Bytes.size());
        Twice += SentPerCycle[Cycle] - Bytes.size();
    }
    std::printf("bytes nginx sent twice over %d completed files (%d kills): %llu (%.1f KiB a kill)\n", Cycles,
                Kills, static_cast<unsigned long long>(Twice),
                Kills ? static_cast<double>(Twice) / 1024.0 / Kills : 0.0);
}

// A state file of the one-stream form (no "Ranges"): the part at the start of the temporary file counts, and
// the rest comes in slices, none of them asking for what the part holds.
TEST(Parallel, AStateFileOfTheOneStreamFormIsContinuedInSlices) {
    const std::string Bytes = BinaryPattern(12 * MiB, 7);
    TNginxServer Nginx(false, "16m");
    Nginx.AddFile("f.exe", Bytes);
    platform::SetFileWriteTime(Nginx.Root() + "/f.exe", DateOf(1700000000));
    TTempDir Dir;
    const std::string Target = Dir.File("f.exe");
    const std::uint64_t Part = 3 * MiB + 11;
    Dir.Write("f.exe.tmp", Bytes.substr(0, Part));
    Dir.Write("f.exe.sdc", StateText(std::to_string(Bytes.size()), "2023-11-14 22:13:20"));
    TRecorder R;
    ASSERT_EQ(Client(4)->DownloadFile(Nginx.BaseUrl() + "/f.exe", Target, R.Callback(), 0, nullptr), 0)
        << R.MessageOf(dsFail);
    EXPECT_EQ(Sha256OfFile(Target), Sha256OfText(Bytes));
    TByteRanges Asked;
    for (const TNginxServer::TLogEntry& E : GetsOf(Nginx)) {
        const std::optional<TByteRange> Range = AskedRange(E.Range);
        ASSERT_TRUE(Range) << E.Range;
        EXPECT_GE(Range->First, Part);
        Asked.Add(Range->First, Range->End);
    }
    EXPECT_EQ(Asked.Text(), std::to_string(Part) + "-" + std::to_string(Bytes.size() - 1));
    EXPECT_EQ(R.Reports[1].Position, static_cast<std::int64_t>(Part)) << "the progress starts at the part";
}

// The server's file changed between two runs: the parts of the old one are not continued, the new file is
// fetched from its start, byte-exact.
TEST(Parallel, AFileChangedBetweenRunsStartsOver) {
    const std::string Old = BinaryPattern(10 * MiB, 8);
    const std::string New = BinaryPattern(10 * MiB + 3, 9);
    TNginxServer Nginx;
    Nginx.AddFile("f.exe", New);
    TTempDir Dir;
    const std::string Target = Dir.File("f.exe");
    Dir.Write("f.exe.tmp", Old.substr(0, 9 * MiB));
    Dir.Write("f.exe.sdc", StateText(std::to_string(Old.size()), "2023-11-14 22:13:20") +
                               "Ranges=0-1048575,5242880-9437183\r\n");
    TRecorder R;
    ASSERT_EQ(Client(4)->DownloadFile(Nginx.BaseUrl() + "/f.exe", Target, R.Callback(), 0, nullptr), 0)
        << R.MessageOf(dsFail);
    EXPECT_EQ(Sha256OfFile(Target), Sha256OfText(New));
    const std::vector<TNginxServer::TLogEntry> Gets = GetsOf(Nginx);
    ASSERT_FALSE(Gets.empty());
    EXPECT_EQ(Gets.front().Range, "bytes=0-2621440");
}

// A stop while the slices run ends every connection within a second; the state file names what arrived,
// and the next run fetches only the rest.
TEST(Parallel, AStopEndsEveryConnectionWithinASecond) {
    const std::string Bytes = BinaryPattern(24 * MiB, 10);
    TNginxServer Nginx(false, "1m");
    Nginx.AddFile("f.exe", Bytes);
    TTempDir Dir;
    const std::string Target = Dir.File("f.exe");
    auto C = Client(4);
    std::atomic<bool> Stop{false};
    C->SetStopCheck([&] { return Stop.load(); });
    std::chrono::steady_clock::time_point StoppedAt;
    std::thread Stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        StoppedAt = std::chrono::steady_clock::now();
        Stop = true;
    });
    TRecorder R;
    const int Result = C->DownloadFile(Nginx.BaseUrl() + "/f.exe", Target, R.Callback(), 0, nullptr);
    const auto Ended = std::chrono::steady_clock::now();
    Stopper.join();
    C->SetStopCheck(nullptr);
    EXPECT_EQ(Result, 1) << R.MessageOf(dsFail);
    const auto Latency = Ended - StoppedAt;
    std::printf("parallel download stop latency: %.0f ms\n",
                std::chrono::duration<double, std::milli>(Latency).count());
    EXPECT_LT(Latency, std::chrono::seconds(1));
    const std::optional<TByteRanges> Arrived = ArrivedOf(Target + ".sdc");
    ASSERT_TRUE(Arrived);
    EXPECT_GT(Arrived->Ranges().size(), 1u) << Arrived->Text();
    EXPECT_TRUE(HoldsTheBytes(Target + ".tmp", *Arrived, Bytes));
    EXPECT_EQ(R.Reports.back().Status, dsEnd);
    EXPECT_EQ(R.Reports.back().Position, static_cast<std::int64_t>(Arrived->Total()));

    const std::size_t Before = GetsOf(Nginx).size();
    TRecorder Next;
    ASSERT_EQ(Client(4)->DownloadFile(Nginx.BaseUrl() + "/f.exe", Target, Next.Callback(), 0, nullptr), 0)
        << Next.MessageOf(dsFail);
    EXPECT_EQ(Sha256OfFile(Target), Sha256OfText(Bytes));
    for (const TNginxServer::TLogEntry& E : GetsOf(Nginx, "/f.exe", Before)) {
        EXPECT_TRUE(AsksOnlyForMissing(E.Range, *Arrived, Bytes.size()));
    }
}
