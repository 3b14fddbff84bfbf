// The main window's workflow without a window: a scripted view, the real client against real servers on
// loopback (nginx and the fault server), real files in a temporary folder, and the effects outside replaced.
// The cases that once needed a real window and scripted dialogs: the refusals, the replace question, the
// failure prompt's answers, closing during a download, a second start while one runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeMainView.h"
#include "StdUiLoop.h"
#include "appcore/MainWorkflow.h"
#include "appcore/ProgramConstants.h"
#include "platform/FileSystem.h"
#include "public/ClientText.h"
#include "public/HttpClientImpl.h"
#include "tests/support/FaultServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"

using testsupport::BinaryPattern;
using testsupport::ReadFile;
using testsupport::TFaultServer;
using testsupport::TNginxServer;
using testsupport::TTempDir;

namespace {

// The name every test mirror serves under uploads/ and that a finished download is expected to
// leave in the save folder, so Target() and the served path are both built from it.
const std::string KName = "Keltrima（山东）（完整安装包）.exe";

// A fault-server script whose every answer is the same (HEAD and GET alike).
std::string OneAnswer(const std::string& BodyFile, const std::string& Extra) {
    // Extra is spliced inside the single response object right after last_modified, so a non-empty
    // Extra must begin with a comma, as StopTest's trickle setting does; an empty Extra gives the
    // bare answer.
    return R"({"responses": [{"body_file": ")" + BodyFile +
           R"(", "last_modified": "Tue, 01 Dec 2026 10:00:00 GMT")" + Extra + "}]}";
}

// False both when nothing is at the path and when a folder is. It also serves as OpenFile's
// result, so a deleted installer reports that it could not be opened.
bool IsFile(const std::string& Path) {
    platform::TFileAttributeData Data;
    return platform::GetFileAttributesEx(Path, Data) && !Data.IsDirectory;
}

// Compares file contents without printing them.
::testing::AssertionResult SameBytes(const std::string& Actual, const std::string& Expected) {
    // Only the two sizes are reported on a mismatch, because the contents are up to hundreds of
    // kilobytes of binary pattern that would flood the output.
    if (Actual == Expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << Actual.size() << " bytes instead of " << Expected.size();
}

// One window's worth: the scripted view, the loop and the workflow, as a window just shown.
struct TWindow {
    // Declared before Workflow on purpose: members are built in declaration order and destroyed in
    // reverse, so the view and loop exist before the workflow is constructed and outlive it.
    TFakeMainView View;
    TStdUiLoop Loop;
    TMainWorkflow Workflow;

    explicit TWindow(TMainEffects Effects)
        : Workflow(View, Loop, std::move(Effects), std::make_shared<THttpClient>()) {
        // The order a real window gets. A window built here has already taken the default save
        // folder, which happens in FormShow rather than FormCreate, as the last test shows.
        Workflow.FormCreate();
        Workflow.FormShow();
    }

    void Download() { Workflow.StartDownload(); }
    std::vector<std::string> Questions() const {
        std::vector<std::string> texts;
        for (const TAskedQuestion& Q : View.Asked) {
            // A message box becomes its kind number, a space and its text, so kind 3 with text T
            // reads "3 T"; prompts and pickers appear only by kind, such as "FailPrompt".
            texts.push_back(Q.Kind == "MsgDlg" ? std::to_string(Q.MsgKind) + " " + Q.Text : Q.Kind);
        }
        return texts;
    }
};

class MainWorkflowTest : public ::testing::Test {
public:
    // A window for the two mirrors, saving into the test's folder, with the maker's publisher when one is
    // given.
    std::unique_ptr<TWindow> Window(const std::string& Dx, const std::string& Lt,
                                    std::optional<platform::TPublisherPin> Publisher = std::nullopt) {
        TMainEffects effects;
        effects.MirrorDX = Dx;
        effects.MirrorLT = Lt;
        effects.InstallerPublisher = Publisher;
        // Ends in "/" because the workflow keeps the save folder with its trailing delimiter, as
        // the folder-picker test expects.
        effects.DefaultSaveDir = FSave.Path() + "/";
        effects.WriteLog = [this](const std::string& Line) { FLog.push_back(Line); };
        // Reads FOnline at each call, so a case can go offline after its window is built.
        effects.IsOnline = [this] { return FOnline; };
        // Records the path first, so FOpened lists failed attempts too, and succeeds only when a
        // plain file is there.
        effects.OpenFile = [this](const std::string& Path) {
            FOpened.push_back(Path);
            return IsFile(Path);
        };
        effects.OpenAddress = [this](const std::string& Address) {
            FOpened.push_back(Address);
            return true;
        };
        // Only counts: the program never really ends, and each test reads the ending from FKills.
        effects.KillProcess = [this] { ++FKills; };
        return std::make_unique<TWindow>(std::move(effects));
    }

    std::string Target() const { return FSave.File(KName); }

    TTempDir FSave;
    // Fixture-wide, not per window, so the loops and blocks that make several windows must reset
    // or clear these themselves.
    std::vector<std::string> FLog;
    bool FOnline = true;
    std::vector<std::string> FOpened;
    int FKills = 0;
};

// Also serves as the second mirror when only the first line is used, and for the handler tests
// that never download.
const std::string KUnused = "http://127.0.0.1:1/uploads/" + KName; // never asked: the attempt ends before

// ---------------------------------------------------------------------------------------------------------
// The progress display

TEST_F(MainWorkflowTest, ProgressStateFollowsTheReportsWithItsTotalAndResetRules) {
    auto window = Window(KUnused, KUnused);
    TMainWorkflow& flow = window->Workflow;
    struct TStep {
        const char* What;
        bool Reset;
        std::int32_t Total; // applied first; 0 is ignored
        std::int32_t Position;
        const char* Text;
        std::int32_t KeptTotal;
    };
    const TStep steps[] = {
        {"after a reset the total is 100", true, 0, 0, "正在下载(0%)", 100},
        {"a total of 0 keeps the reset total", false, 0, 50, "正在下载(50%)", 100},
        {"half a percent step rounds up", false, 200, 1, "正在下载(1%)", 200},
        {"a total of 0 keeps the previous total", false, 0, 50, "正在下载(25%)", 200},
        {"complete", false, 3000000, 3000000, "正在下载(100%)", 3000000},
        {"a reset restores the total of 100", true, 0, 7, "正在下载(7%)", 100},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.What);
        if (step.Reset) {
            flow.ResetState();
        }
        // Total is applied before Position in every step, so each text is Position over the total
        // kept after that step: 50 of 200 shows 25%, and 1 of 200 (half a percent) shows 1%.
        flow.SetProgressTotal(step.Total);
        flow.SetProgressPosition(step.Position);
        EXPECT_EQ(window->View.ProgressText, step.Text);
        EXPECT_EQ(flow.Total(), step.KeptTotal);
        EXPECT_EQ(flow.Position(), step.Position);
    }

    // A report takes the low 32 bits of its 64-bit position and size, shows its speed line, pumps the
    // window's messages, and answers the stop request.
    THttpDownloadInfo info = MakeDownloadInfo(dsProgress, 0);
    // Each value is 2^32 plus a small part; only the low 32 bits, 250 and 1000, are kept, which
    // gives the 25% below.
    info.Position = (std::int64_t{1} << 32) + 250;
    info.Size = (std::int64_t{1} << 32) + 1000;
    // 1572864 is 1.5 × 1048576, shown as "1.50MB/s". A remaining time of 10000 shows as 00:00:10.
    info.Speed = 1572864;
    info.SpeedText.Assign(FormatSpeed(1572864));
    info.RemainTime = 10000;
    info.RemainTimeText.Assign(FormatRemainTime(10000));
    const int pumps = window->View.Pumps;
    // Starts true so the check proves the report actively clears the stop flag when no cancel was
    // asked.
    bool stop = true;
    flow.DownloadProgress(info, stop);
    EXPECT_FALSE(stop);
    EXPECT_EQ(flow.Position(), 250);
    EXPECT_EQ(flow.Total(), 1000);
    EXPECT_EQ(window->View.ProgressText, "正在下载(25%)");
    EXPECT_EQ(window->View.Percent, 25);
    EXPECT_EQ(window->View.SpeedLine, "1.50MB/s  剩余 00:00:10");
    EXPECT_EQ(window->View.Pumps, pumps + 1);
}

TEST_F(MainWorkflowTest, FailureAndErrorReportsGoToTheLog) {
    auto window = Window(KUnused, KUnused);
    THttpDownloadInfo info;
    bool stop = false;
    info.Status = dsFail;
    info.Message = "发送下载请求失败!";
    window->Workflow.DownloadProgress(info, stop);
    info.Status = dsError;
    info.Message = "意外的错误";
    window->Workflow.DownloadProgress(info, stop);
    info.Status = dsEnd; // not logged
    info.Message = "";
    window->Workflow.DownloadProgress(info, stop);
    info.Status = dsFail; // a report without a text keeps its prefix
    info.Message = nullptr;
    window->Workflow.DownloadProgress(info, stop);

    // The prefixes differ in punctuation: the dsFail one ends in a full-width colon and a space,
    // the dsError one in an ASCII colon. The dsEnd report adds no line.
    EXPECT_EQ(FLog, (std::vector<std::string>{"下载失败dsFail： 发送下载请求失败!",
                                              "下载失败dsError: 意外的错误", "下载失败dsFail： "}));
    // Every report pumps once, the unlogged dsEnd included, giving four.
    EXPECT_EQ(window->View.Pumps, 4);
}

// ---------------------------------------------------------------------------------------------------------
// The refusals before a download

TEST_F(MainWorkflowTest, EachRefusalShowsItsMessageAndStartsNothing) {
    struct TCase {
        const char* What;
        std::string Dx;
        std::function<void(MainWorkflowTest&, TFakeMainView&)> Arrange;
        const char* Message;
        TMainPage Page;
    };
    const TCase cases[] = {
        {"the folder box is empty", KUnused,
         [](MainWorkflowTest&, TFakeMainView& View) {
             View.Page = TMainPage::Folder;
             View.Folder.clear();
         },
         "请选择保存路径。", TMainPage::Folder},
        {"neither line is checked", KUnused,
         [](MainWorkflowTest&, TFakeMainView& View) { View.Line = TDownloadLine::None; }, "找不到下载文件。",
         TMainPage::Start},
        {"the address cannot be parsed", "no address at all", nullptr, "解析URL失败！", TMainPage::Start},
        {"the address has no file name", "http://127.0.0.1:1/uploads/", nullptr, "不存在下载文件！",
         TMainPage::Start},
        {"no connection", KUnused, [](MainWorkflowTest& T, TFakeMainView&) { T.FOnline = false; },
         "网络异常，请检查网络后重试！", TMainPage::Start},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Reset for each case because the no-connection case sets FOnline false and the fixture
        // outlives the loop.
        FOnline = true;
        auto window = Window(c.Dx, KUnused);
        if (c.Arrange) {
            c.Arrange(*this, window->View);
        }
        // One answer is queued; a refusal asks exactly one kind-0 box, so a second question would
        // show up in Questions() and fail the check.
        window->View.MsgAnswers = {1};
        window->Download();
        EXPECT_EQ(window->Questions(), std::vector<std::string>{std::string("0 ") + c.Message});
        // A refusal leaves the user on the page they were on; the empty folder keeps the folder
        // page.
        EXPECT_EQ(window->View.Page, c.Page);
        EXPECT_EQ(window->View.ProgressPageShown, 0);
        // FLog spans every case, so an empty log at each step shows that no refusal writes a log
        // line.
        EXPECT_TRUE(FLog.empty());
        EXPECT_FALSE(IsFile(Target()));
    }
    EXPECT_EQ(FKills, 0);
}

// The folder box's text counts when the download starts from the folder page.
TEST_F(MainWorkflowTest, TheFolderPagesTextIsTheSaveFolder) {
    auto window = Window("no address at all", KUnused);
    window->View.Page = TMainPage::Folder;
    window->View.Folder = FSave.File("other") + "/";
    window->View.MsgAnswers = {1};
    window->Download();
    // The address is unparsable, so the download is refused, yet the save folder has already been
    // taken from the box's text.
    EXPECT_EQ(window->Workflow.SaveDir(), FSave.File("other") + "/");
}

// ---------------------------------------------------------------------------------------------------------
// Downloads and their answers

TEST_F(MainWorkflowTest, DownloadsFromTheChosenLineAndEndsWithTheInstallPicture) {
    TNginxServer dx;
    TNginxServer lt;
    // Different sizes and seeds, so bytes from the wrong line fail the comparison.
    const std::string dxContent = BinaryPattern(300000, 1);
    const std::string ltContent = BinaryPattern(200000, 2);
    dx.AddFile("uploads/" + KName, dxContent);
    lt.AddFile("uploads/" + KName, ltContent);
    for (const TDownloadLine line : {TDownloadLine::Telecom, TDownloadLine::Unicom}) {
        const bool second = line == TDownloadLine::Unicom;
        SCOPED_TRACE(second ? "联通" : "电信");
        // Removes the previous iteration's file so that no replace question is asked.
        platform::DeleteFile(Target());
        auto window = Window(MirrorAddress(dx.BaseUrl()), MirrorAddress(lt.BaseUrl()));
        window->View.Line = line;
        window->Download();
        EXPECT_TRUE(window->View.Asked.empty());
        EXPECT_TRUE(SameBytes(ReadFile(Target()), second ? ltContent : dxContent));
        EXPECT_EQ(window->Workflow.FileName(), Target());
        EXPECT_TRUE(window->Workflow.Succeeded());
        EXPECT_FALSE(window->Workflow.IsDownloading());
        EXPECT_EQ(window->View.Page, TMainPage::Progress);
        EXPECT_TRUE(window->View.InstallShown);
        EXPECT_EQ(window->View.ProgressText, "正在下载(100%)");
        // The last 9 bytes are the three CJK characters of the completion word, each 3 bytes in
        // UTF-8.
        EXPECT_EQ(window->View.SpeedLine.substr(window->View.SpeedLine.size() - 9), "已完成");
        EXPECT_FALSE(IsFile(Target() + ".tmp"));
        // Neither side file survives a successful download.
        EXPECT_FALSE(IsFile(Target() + ".sdc"));
        EXPECT_EQ(window->Loop.Runs(), 1);
    }
}

TEST_F(MainWorkflowTest, ExistingFileIsReplacedOnlyWhenTheUserAgrees) {
    const std::string content = BinaryPattern(120000, 3);
    TTempDir bodies;
    TFaultServer mirror(OneAnswer(bodies.Write("body", content), ""));
    const std::string url = MirrorAddress(mirror.BaseUrl());

    FSave.Write(KName, "an older file");
    {
        auto window = Window(url, url);
        // 3, the same value a dismissed box returns, declines the replacement; 1 below agrees.
        window->View.MsgAnswers = {3};
        window->Download();
        EXPECT_EQ(window->Questions(),
                  std::vector<std::string>{"3 " + Target() + "已存在，需要重新下载吗？"});
        EXPECT_EQ(ReadFile(Target()), "an older file");
        EXPECT_EQ(window->View.Page, TMainPage::Start);
        // Declining sends no request at all, so the question is asked before the server is
        // contacted.
        EXPECT_TRUE(mirror.Requests().empty());
    }
    {
        auto window = Window(url, url);
        window->View.MsgAnswers = {1};
        window->Download();
        EXPECT_EQ(window->View.Asked.size(), 1u);
        EXPECT_TRUE(SameBytes(ReadFile(Target()), content));
        EXPECT_TRUE(window->Workflow.Succeeded());
    }
}

// The effects' publisher reaches the window's downloads: a file that is not the publisher's (here no program
// at all, and outside Windows no publisher can be checked) ends as a failed download, with the log line, the
// failure prompt and no installer.
TEST_F(MainWorkflowTest, TheMakersPublisherDecidesWhetherADownloadCounts) {
    TNginxServer mirror;
    mirror.AddFile("uploads/" + KName, BinaryPattern(100000, 4));
    // Any publisher pin makes the download check the file; a generated pattern is never a signed
    // program.
    auto window =
        Window(MirrorAddress(mirror.BaseUrl()), MirrorAddress(mirror.BaseUrl()), platform::TPublisherPin{1});
    window->Download();
    EXPECT_EQ(window->Questions(), std::vector<std::string>{"FailPrompt"});
    EXPECT_EQ(FLog, std::vector<std::string>{"下载失败dsFail： 安装包签名校验失败！"});
    EXPECT_FALSE(IsFile(Target()));
    EXPECT_FALSE(window->View.InstallShown);
}

TEST_F(MainWorkflowTest, FailurePromptAnswers) {
    // Nothing listens on a port just found free: every attempt fails to connect.
    const std::string dead =
        "http://127.0.0.1:" + std::to_string(testsupport::FreeLoopbackPort()) + KInstallerPath;
    // A different loopback address and its own port, so the two lines fail at distinct addresses.
    const std::string alsoDead =
        "http://127.0.0.2:" + std::to_string(testsupport::FreeLoopbackPort()) + KInstallerPath;
    const auto failLines = [this] {
        return std::count_if(FLog.begin(), FLog.end(),
                             [](const std::string& L) { return L.rfind("下载失败dsFail： ", 0) == 0; });
    };
    {
        SCOPED_TRACE("closed: back to the start page, nothing else");
        auto window = Window(dead, alsoDead);
        window->View.PromptAnswers = {frClosed};
        window->Download();
        EXPECT_EQ(window->Questions(), std::vector<std::string>{"FailPrompt"});
        EXPECT_EQ(window->View.Page, TMainPage::Start);
        // The closed answer reset the state, so the failure flag no longer shows.
        EXPECT_FALSE(window->Workflow.Failed()); // reset
        EXPECT_EQ(FKills, 0);
        EXPECT_TRUE(FOpened.empty());
        ASSERT_FALSE(FLog.empty());
        EXPECT_EQ(FLog[0].rfind("下载失败dsFail： ", 0), 0u) << FLog[0];
    }
    {
        SCOPED_TRACE("browser: the first mirror's address, even on the second line, then the end");
        auto window = Window(dead, alsoDead);
        window->View.Line = TDownloadLine::Unicom;
        window->View.PromptAnswers = {frUseBrowser};
        window->Download();
        EXPECT_EQ(window->Questions(), std::vector<std::string>{"FailPrompt"});
        // Only the first mirror's address is opened, although the second line was checked.
        EXPECT_EQ(FOpened, std::vector<std::string>{dead});
        EXPECT_EQ(FKills, 1);
        // Cleared by hand because the fixture's records carry over into the next block.
        FOpened.clear();
        FKills = 0;
    }
    {
        SCOPED_TRACE("download again: a second attempt with the state reset");
        FLog.clear();
        auto window = Window(dead, alsoDead);
        // Unexpected staying 0 shows that exactly these two prompts were asked: one after each
        // failed attempt.
        window->View.PromptAnswers = {frDownloadAgain, frClosed};
        window->Download();
        EXPECT_EQ(window->Questions(), (std::vector<std::string>{"FailPrompt", "FailPrompt"}));
        EXPECT_EQ(window->View.Unexpected, 0);
        // One fail line per attempt, counted from the log cleared above.
        EXPECT_EQ(failLines(), 2);
        EXPECT_EQ(window->View.Page, TMainPage::Start);
        EXPECT_EQ(FKills, 0);
    }
}

// A download that the close button stops at a third of the file, with the answer given.
class StopTest : public MainWorkflowTest {
protected:
    void SetUp() override {
        FContent = BinaryPattern(600000, 4);
        // About 400 KB/s: a second and a half for the whole file.
        FServer = std::make_unique<TFaultServer>(
            OneAnswer(FBodies.Write("body", FContent), R"(, "trickle": {"bytes": 8192, "delay_ms": 20})"));
        FUrl = MirrorAddress(FServer->BaseUrl());
    }

    // The user presses the close button once a third of the file is in.
    void CloseWhenAThirdIsIn(TWindow& Window) {
        // Runs on every pump, which each progress report makes; FClosed limits the click to one.
        Window.View.OnPump = [this, &Window] {
            if (!FClosed && Window.Workflow.IsDownloading() &&
                Window.Workflow.Position() > static_cast<std::int32_t>(FContent.size() / 3)) {
                FClosed = true;
                Window.Workflow.btnCloseClick();
                // Right after the click a cancel must be pending and the program still running;
                // the question and any ending come later.
                FCloseSeen = Window.Workflow.CancelRequested() && FKills == 0;
            }
        };
    }

    std::vector<std::string> GetRanges() const {
        std::vector<std::string> ranges;
        for (const auto& request : FServer->Requests()) {
            if (request.Method == "GET") {
                // A GET without a Range header yields "", as the first request does.
                ranges.push_back(request.Header("Range"));
            }
        }
        return ranges;
    }

    TTempDir FBodies;
    std::string FContent;
    std::unique_ptr<TFaultServer> FServer;
    std::string FUrl;
    bool FClosed = false;
    bool FCloseSeen = false;
};

const std::string KStopQuestion = "3 当前下载还没有完成，如果关闭软件，需要重新下载，确定关闭软件吗？";

TEST_F(StopTest, ClosingDuringADownloadAsksAndEndsTheProgramWhenConfirmed) {
    auto window = Window(FUrl, FUrl);
    CloseWhenAThirdIsIn(*window);
    window->View.MsgAnswers = {1};
    window->Download();
    EXPECT_TRUE(FCloseSeen);
    EXPECT_EQ(window->Questions(), std::vector<std::string>{KStopQuestion});
    EXPECT_EQ(FKills, 1);
    EXPECT_FALSE(window->Workflow.IsDownloading());
    // The finished name never appears, but the partial .tmp file is kept.
    EXPECT_FALSE(IsFile(Target()));
    EXPECT_TRUE(IsFile(Target() + ".tmp"));
}

TEST_F(StopTest, ClosingDuringADownloadAndDecliningDownloadsAgainFromWhereItStopped) {
    auto window = Window(FUrl, FUrl);
    CloseWhenAThirdIsIn(*window);
    window->View.MsgAnswers = {3};
    window->Download();
    EXPECT_TRUE(FCloseSeen);
    EXPECT_EQ(window->Questions(), std::vector<std::string>{KStopQuestion});
    EXPECT_EQ(FKills, 0);
    EXPECT_TRUE(window->Workflow.Succeeded());
    EXPECT_TRUE(SameBytes(ReadFile(Target()), FContent));
    // The second attempt continued the temporary file.
    const std::vector<std::string> ranges = GetRanges();
    // Exactly two GETs: the interrupted one and a second attempt after declining.
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "");
    ASSERT_EQ(ranges[1].rfind("bytes=", 0), 0u) << ranges[1];
    // The second Range starts beyond 200000, so the partial file was continued rather than
    // restarted.
    EXPECT_GT(std::stoll(ranges[1].substr(6)), static_cast<long long>(FContent.size() / 3));
}

TEST_F(StopTest, ASecondStartWhileADownloadRunsDoesNothing) {
    auto window = Window(FUrl, FUrl);
    int tries = 0;
    window->View.OnPump = [&] {
        if (window->Workflow.IsDownloading() && tries < 3) {
            ++tries;
            // Each pump re-enters StartDownload while the first run is still going, as a second
            // click would.
            window->Workflow.StartDownload(); // the download picture reached again through the pump
        }
    };
    window->Download();
    EXPECT_EQ(tries, 3);
    EXPECT_TRUE(window->View.Asked.empty());
    // The three extra starts neither put the progress page up again nor sent a request or ran the
    // loop.
    EXPECT_EQ(window->View.ProgressPageShown, 1);
    EXPECT_EQ(GetRanges().size(), 1u);
    EXPECT_TRUE(window->Workflow.Succeeded());
    EXPECT_EQ(window->Loop.Runs(), 1);
    EXPECT_TRUE(SameBytes(ReadFile(Target()), FContent));
}

// ---------------------------------------------------------------------------------------------------------
// The close, Install and folder handlers

TEST_F(MainWorkflowTest, CloseEndsTheProgramUnlessADownloadRuns) {
    auto window = Window(KUnused, KUnused);
    window->Workflow.btnCloseClick(); // the start page
    EXPECT_EQ(FKills, 1);
    window->View.Page = TMainPage::Folder;
    window->Workflow.btnCloseClick();
    EXPECT_EQ(FKills, 2);
    // On the progress page, with neither success nor failure, a download runs: it is asked to stop.
    window->View.Page = TMainPage::Progress;
    window->Workflow.btnCloseClick();
    EXPECT_EQ(FKills, 2);
    EXPECT_TRUE(window->Workflow.CancelRequested());
    bool stop = false;
    // With a cancel pending, the next report answers stop as true.
    THttpDownloadInfo info = MakeDownloadInfo(dsProgress, 0);
    window->Workflow.DownloadProgress(info, stop);
    EXPECT_TRUE(stop);
    window->Workflow.ResetState();
    EXPECT_FALSE(window->Workflow.CancelRequested());
}

TEST_F(MainWorkflowTest, InstallStartsTheFileAndEndsOrSaysItCannot) {
    TNginxServer server;
    server.AddFile("uploads/" + KName, BinaryPattern(50000, 5));
    auto window = Window(MirrorAddress(server.BaseUrl()), KUnused);
    window->Download();
    ASSERT_TRUE(window->Workflow.Succeeded());
    window->Workflow.btnCloseClick(); // after a success, the close button ends the program
    EXPECT_EQ(FKills, 1);

    platform::DeleteFile(Target()); // gone meanwhile: it cannot be started
    window->View.MsgAnswers = {1};
    // OpenFile fails on the missing file, so a kind-0 box is shown, the program is not ended and
    // the page stays.
    window->Workflow.btnInstallClick();
    EXPECT_EQ(window->Questions(), std::vector<std::string>{"0 无法自动打开下载的文件。"});
    EXPECT_EQ(FKills, 1);
    EXPECT_EQ(window->View.Page, TMainPage::Progress);

    FSave.Write(KName, "installer");
    window->Workflow.btnInstallClick();
    EXPECT_EQ(window->View.Asked.size(), 1u);
    // Both Install clicks are recorded, the failed one included.
    EXPECT_EQ(FOpened, (std::vector<std::string>{Target(), Target()}));
    EXPECT_EQ(FKills, 2);
}

TEST_F(MainWorkflowTest, FolderPickerSetsTheFolderWithATrailingDelimiterAndCancelKeepsIt) {
    auto window = Window(KUnused, KUnused);
    EXPECT_EQ(window->Workflow.SaveDir(), FSave.Path() + "/");
    window->View.Page = TMainPage::Folder;
    // Putting up the folder page fills the box with the current save folder.
    window->Workflow.TS2Show();
    EXPECT_EQ(window->View.Folder, FSave.Path() + "/");

    window->View.PickedFolders = {FSave.File("下载")};
    window->Workflow.btnDirClick();
    EXPECT_EQ(window->View.Asked.back().Text, "请选择目录");
    // A picked folder without a trailing delimiter gets one.
    EXPECT_EQ(window->View.Folder, FSave.File("下载") + "/");
    EXPECT_EQ(window->Workflow.SaveDir(), FSave.File("下载") + "/");

    window->View.PickedFolders = {FSave.Path() + "/"}; // a folder that ends in its delimiter keeps one
    window->Workflow.btnDirClick();
    EXPECT_EQ(window->Workflow.SaveDir(), FSave.Path() + "/");

    // No picked folder is queued, so the picker returns an empty string, which counts as
    // cancelled; the folder is kept.
    window->Workflow.btnDirClick(); // cancelled
    EXPECT_EQ(window->Workflow.SaveDir(), FSave.Path() + "/");
    EXPECT_EQ(window->View.Folder, FSave.Path() + "/");

    window->View.Folder = "typed"; // the folder box left: its text is the folder
    window->Workflow.edtDirExit();
    // Leaving the box takes its text as it is, without adding a delimiter.
    EXPECT_EQ(window->Workflow.SaveDir(), "typed");
}

TEST_F(MainWorkflowTest, TheDefaultSaveFolderIsMadeWhenTheWindowFirstShows) {
    TMainEffects effects;
    effects.DefaultSaveDir = FSave.File("下载/Keltrima") + "/";
    TFakeMainView view;
    TStdUiLoop loop;
    // Built by hand rather than through Window() so that FormCreate and FormShow can be observed
    // separately; the other effects stay empty.
    TMainWorkflow flow(view, loop, effects, std::make_shared<THttpClient>());
    flow.FormCreate();
    EXPECT_EQ(view.Page, TMainPage::Start);
    EXPECT_TRUE(flow.SaveDir().empty());
    flow.FormShow();
    EXPECT_EQ(flow.SaveDir(), effects.DefaultSaveDir);
    platform::TFileAttributeData made;
    // FormShow creates the folder, nested parent included.
    EXPECT_TRUE(platform::GetFileAttributesEx(effects.DefaultSaveDir, made) && made.IsDirectory);
    // Shown again after a minimise: the folder the user chose meanwhile stays.
    view.Folder = "chosen/";
    flow.edtDirExit();
    flow.FormShow();
    // A later FormShow keeps the folder chosen since and does not restore the default.
    EXPECT_EQ(flow.SaveDir(), "chosen/");
}

} // namespace
