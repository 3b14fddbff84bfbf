// keltrima.exe under Wine on the Wine session's X display, as a Windows user meets it: driven and read
// through windriver.exe (window texts, checks, clicks, keys, the screen) and served by nginx on loopback.
// The tests' build (keltrima_test.exe) takes its two mirrors from the environment, so that each test serves
// them on free ports; the argument and the second instance run the program as it ships (keltrima.exe).
// keltrima-demo-installer.exe stands in for the installer (served by the mirror, started by Install) and for
// the browser (the prefix's http handler), and records how it was started. Screenshots of every run are kept
// in screenshots/ of the build folder, for a look.
#include "tests/support/ChildProcess.h"
#include "tests/support/Environment.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WineDisplay.h"
#include "tests/support/WineDriver.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iconv.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using testsupport::ReadFile;
using testsupport::TChildProcess;
using testsupport::TNginxServer;
using testsupport::TTempDir;
using testsupport::TWineDriver;
using testsupport::TWineWindow;

namespace {

const std::string Installer = "Keltrima（山东）（完整安装包）.exe";
const std::string Screenshots = KELTRIMA_SCREENSHOTS_DIR;
// The texts the tests look for: the program's own (appcore/Texts.h and the layouts).
const std::string TextDownloadNow = "立即下载";
const std::string TextInstall = "立即安装";
const std::string TextOk = "确定(&O)";
const std::string TextCancel = "取消";
const std::string TextConfirmTitle = "确认信息";
const std::string TextFailPrompt = "在线下载异常，您可以选择重新下载或直接下载安装包安装";
const std::string TextStopQuestion = "当前下载还没有完成，如果关闭软件，需要重新下载，确定关闭软件吗？";
// Virtual-key codes.
constexpr int KeyTab = 0x09;
constexpr int KeyEscape = 0x1B;
constexpr int KeyO = 0x4F;
constexpr int KeyReturn = 0x0D;

using testsupport::Pause;

// Asks until Predicate holds or TimeoutMs have passed; its last answer.
bool WaitUntil(const std::function<bool()>& Predicate, int TimeoutMs) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!Predicate()) {
        if (std::chrono::steady_clock::now() > End) {
            return Predicate();
        }
        Pause(30);
    }
    return true;
}

std::int64_t SizeOf(const std::string& Path) {
    std::error_code Error;
    const auto Size = std::filesystem::file_size(Path, Error);
    return Error ? -1 : static_cast<std::int64_t>(Size);
}

// Bytes in code page 936 (GBK) as UTF-8; empty when they are no GBK.
std::string FromGbk(std::string Bytes) {
    const iconv_t Convert = ::iconv_open("UTF-8", "GBK");
    std::string Out(Bytes.size() * 2 + 4, '\0');
    char* In = Bytes.data();
    std::size_t InLeft = Bytes.size();
    char* To = Out.data();
    std::size_t OutLeft = Out.size();
    const std::size_t Done = ::iconv(Convert, &In, &InLeft, &To, &OutLeft);
    ::iconv_close(Convert);
    if (Done == static_cast<std::size_t>(-1)) {
        return std::string();
    }
    Out.resize(Out.size() - OutLeft);
    return Out;
}

class KeltrimaWine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(testsupport::UseWineSessionDisplay(KELTRIMA_WINE_DISPLAY_FILE).empty())
            << "no display of the Wine session (tests/windows/wine-session.sh)";
        std::filesystem::create_directories(Screenshots);
        FProgramDir = FHome.File("prog");
        std::filesystem::create_directories(FProgramDir);
        // Unpacked into a folder of its own, as a user would: its downloads and log go beside it.
        std::filesystem::copy_file(KELTRIMA_TEST_EXE, FProgramDir + "/keltrima.exe");
        FRecord = FHome.File("standin.txt");
        testsupport::SetEnvironment("KELTRIMA_STANDIN_RECORD", TWineDriver::WindowsPath(FRecord).c_str());
        FDriver = std::make_unique<TWineDriver>(KELTRIMA_WINE, KELTRIMA_WINDRIVER_EXE);
    }

    void TearDown() override {
        FProgram.Stop();
        FDriver.reset();
        FCompositor.Stop();
        for (const char* Name : {"KELTRIMA_TEST_MIRROR_DX", "KELTRIMA_TEST_MIRROR_LT",
                                 "KELTRIMA_STANDIN_RECORD", "KELTRIMA_TEST_PUBLISHER"}) {
            testsupport::SetEnvironment(Name, nullptr);
        }
        if (FDpiChanged) {
            SetDpi(96);
        }
    }

    // The two lines' mirrors; each serves the installer at the program's path when Content is given.
    void Serve(const std::string& Content, const std::string& LimitRate = {}) {
        FMirrorDX = std::make_unique<TNginxServer>(false, LimitRate);
        FMirrorLT = std::make_unique<TNginxServer>(false, LimitRate);
        if (!Content.empty()) {
            FMirrorDX->AddFile("uploads/" + Installer, Content);
            FMirrorLT->AddFile("uploads/" + Installer, Content);
        }
        testsupport::SetEnvironment("KELTRIMA_TEST_MIRROR_DX", FMirrorDX->BaseUrl().c_str());
        testsupport::SetEnvironment("KELTRIMA_TEST_MIRROR_LT", FMirrorLT->BaseUrl().c_str());
    }

    // Starts the program (a copy of Exe, by default the tests' build) and waits until its main window shows.
    TWineWindow Start(const std::vector<std::string>& Arguments = {}) {
        StartProcess(FProgram, Arguments);
        FMain = FDriver->WaitWindow("Keltrima", 20000);
        Pause(300); // its first paint
        return FMain;
    }
    void StartProcess(TChildProcess& Process, const std::vector<std::string>& Arguments) {
        std::vector<std::string> Argv{KELTRIMA_WINE, FProgramDir + "/keltrima.exe"};
        Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
        Process.Start(Argv, FHome.File("program.log"));
    }
    // The program ends: its exit status (255 for the -1 of KillProcess), or -2 when it runs on.
    int WaitForEnd(TChildProcess& Process, int TimeoutMs = 10000) {
        if (!WaitUntil([&] { return !Process.Running(); }, TimeoutMs)) {
            return -2;
        }
        return Process.ExitStatus();
    }

    std::string Child(const TWineWindow& Window, const std::string& Text) {
        return FDriver->Find(Window.Handle, Text).Handle;
    }
    void Click(const TWineWindow& Window, const std::string& Text) { FDriver->Click(Child(Window, Text)); }
    bool Shows(const TWineWindow& Window, const std::string& Text) {
        return FDriver->State(Child(Window, Text)).Visible;
    }
    // True while the window is there and visible (a closed box is destroyed).
    bool Showing(const TWineWindow& Window) {
        try {
            return FDriver->State(Window.Handle).Visible;
        } catch (const std::runtime_error&) {
            return false;
        }
    }
    // The program's message box (or the failure prompt) of this title, once it shows.
    TWineWindow WaitBox(const std::string& Title) {
        const TWineWindow Box = FDriver->WaitWindow(Title, 15000);
        Pause(200);
        return Box;
    }
    // Every window below Window, as the driver lists them.
    struct TChild {
        std::string Handle, Class, Text;
        int Left = 0, Top = 0, Right = 0, Bottom = 0;
        bool Visible = false;
    };
    std::vector<TChild> Children(const TWineWindow& Window) {
        std::vector<TChild> Found;
        std::istringstream Lines(FDriver->Ask({"list", Window.Handle}));
        std::string Line;
        while (std::getline(Lines, Line)) {
            std::istringstream Words(Line);
            std::string Kind;
            TChild C;
            int Visible = 0;
            if (Words >> Kind >> C.Handle >> C.Class >> C.Left >> C.Top >> C.Right >> C.Bottom >> Visible &&
                Kind == "child") {
                C.Visible = Visible != 0;
                std::getline(Words >> std::ws, C.Text);
                Found.push_back(C);
            }
        }
        return Found;
    }
    // The first visible text below Window that holds Part (empty when none does).
    std::string ShownText(const TWineWindow& Window, const std::string& Part) {
        for (const TChild& C : Children(Window)) {
            if (C.Visible && C.Text.find(Part) != std::string::npos) {
                return C.Text;
            }
        }
        return std::string();
    }

    std::string Target() const { return FProgramDir + "/Keltrima/" + Installer; }
    std::vector<TNginxServer::TLogEntry> Gets(const TNginxServer& Mirror) const {
        std::vector<TNginxServer::TLogEntry> Found;
        for (const TNginxServer::TLogEntry& Entry : Mirror.AccessLog()) {
            if (Entry.Method == "GET") {
                Found.push_back(Entry);
            }
        }
        return Found;
    }
    bool WaitForGrowth(const std::string& Path, std::int64_t Beyond) {
        return WaitUntil([&] { return SizeOf(Path) > Beyond; }, 30000);
    }

    static void SetDpi(int Dpi) {
        ASSERT_EQ(
            testsupport::RunCommand(std::string("'") + KELTRIMA_WINE +
                                    "' reg add 'HKCU\\Control Panel\\Desktop' /v LogPixels /t REG_DWORD /d " +
                                    std::to_string(Dpi) + " /f >/dev/null 2>&1"),
            0);
    }
    void UseDpi(int Dpi) {
        FDpiChanged = true;
        SetDpi(Dpi);
    }
    void StartCompositor() {
        FCompositor.Start({"xcompmgr"}, Screenshots + "/xcompmgr.log");
        ASSERT_TRUE(WaitUntil(testsupport::CompositorRunning, 20000)); // as long as a busy machine needs
    }

    // The screen within a window ("0": all of it); kept as Screenshots/Name.png as well.
    QImage Grab(const std::string& Name, const std::string& Window = "0") {
        const std::string Bmp = Screenshots + "/" + Name + ".bmp";
        FDriver->Capture(Window, Bmp);
        QImage Picture(QString::fromStdString(Bmp));
        Picture.save(QString::fromStdString(Screenshots + "/" + Name + ".png"));
        std::filesystem::remove(Bmp);
        return Picture.convertToFormat(QImage::Format_RGB32);
    }
    // The window with a margin around it (its shadow's band), kept as Screenshots/Name.png.
    void Shoot(const std::string& Name, const TWineWindow& Window, int Margin = 24) {
        const QImage Screen = Grab(Name + "-screen");
        Screen
            .copy(Window.Left - Margin, Window.Top - Margin, Window.Width() + 2 * Margin,
                  Window.Height() + 2 * Margin)
            .save(QString::fromStdString(Screenshots + "/" + Name + ".png"));
        std::filesystem::remove(Screenshots + "/" + Name + "-screen.png");
    }

    TTempDir FHome;
    std::string FProgramDir;
    std::string FRecord;
    std::unique_ptr<TWineDriver> FDriver;
    std::unique_ptr<TNginxServer> FMirrorDX, FMirrorLT;
    TChildProcess FProgram;
    TChildProcess FCompositor;
    TWineWindow FMain;
    bool FDpiChanged = false;
};

// The program as it ships: an argument ends it at once with 0, before any window, with its log folder made;
// a second instance in the same session ends with 0 and leaves the first one as it was.
TEST_F(KeltrimaWine, AnArgumentAndASecondInstanceEndSilently) {
    std::filesystem::copy_file(KELTRIMA_EXE, FProgramDir + "/keltrima.exe",
                               std::filesystem::copy_options::overwrite_existing);
    TChildProcess WithArgument;
    StartProcess(WithArgument, {"/silent"});
    EXPECT_EQ(WaitForEnd(WithArgument), 0);
    EXPECT_TRUE(std::filesystem::is_directory(FProgramDir + "/Keltrima/Log"));
    EXPECT_THROW(FDriver->WaitWindow("Keltrima", 300), std::runtime_error);

    const TWineWindow First = Start();
    TChildProcess Second;
    StartProcess(Second, {});
    EXPECT_EQ(WaitForEnd(Second), 0);
    EXPECT_TRUE(FProgram.Running());
    EXPECT_TRUE(FDriver->State(First.Handle).Visible);
    EXPECT_EQ(FDriver->WaitWindow("Keltrima").Handle, First.Handle) << "one main window only";
}

// The main window: its stored size and place, its title, the start page's texts and the line buttons, the
// hidden controls; its focus marks show once the keyboard is used, and Tab walks the start page.
TEST_F(KeltrimaWine, MainWindowHasItsLayoutTextsAndKeyboard) {
    const TWineWindow Main = Start();
    EXPECT_EQ(Main.Width(), 620);
    EXPECT_EQ(Main.Height(), 416);
    EXPECT_EQ(Main.Left, 428);
    EXPECT_EQ(Main.Top, 161);
    EXPECT_EQ(FDriver->Text(Main.Handle), "Keltrima");

    const TWineWindow DownloadNow = FDriver->Find(Main.Handle, TextDownloadNow);
    EXPECT_EQ(DownloadNow.Left - Main.Left, 199);
    EXPECT_EQ(DownloadNow.Top - Main.Top, 241 + 42);
    EXPECT_EQ(DownloadNow.Width(), 215);
    EXPECT_EQ(DownloadNow.Height(), 57);
    EXPECT_TRUE(FDriver->Checked(Child(Main, "电信")));
    EXPECT_FALSE(FDriver->Checked(Child(Main, "联通")));
    EXPECT_TRUE(Shows(Main, "最小化"));
    for (const std::string& Hidden :
         {std::string("关闭"), std::string("自定义下载"), std::string("保存路径："),
          std::string("正在下载（0%）"), TextInstall}) {
        EXPECT_FALSE(Shows(Main, Hidden)) << Hidden;
    }
    Shoot("main-1x-start", Main);

    // No focus mark until the keyboard is used; Tab then moves from the download picture to the first line.
    EXPECT_EQ(FDriver->Ask({"uistate", Main.Handle}), "ok 1 1");
    EXPECT_EQ(FDriver->Ask({"focus", Main.Handle}), "ok " + DownloadNow.Handle);
    FDriver->Keys({KeyTab});
    EXPECT_EQ(FDriver->Ask({"uistate", Main.Handle}), "ok 0 0");
    EXPECT_EQ(FDriver->Ask({"focus", Main.Handle}), "ok " + Child(Main, "电信"));
    Shoot("main-1x-focus", Main);

    // The folder page, whose link the stored layout hides: it shows the save folder, "Keltrima\" beside the
    // program; its back link leads to the start page again.
    Click(Main, "自定义下载");
    ASSERT_TRUE(WaitUntil([&] { return Shows(Main, "保存路径："); }, 5000));
    EXPECT_FALSE(Shows(Main, TextDownloadNow));
    EXPECT_EQ(ShownText(Main, "Keltrima\\"), TWineDriver::WindowsPath(FProgramDir + "/Keltrima/"));
    for (const char* Shown : {"浏览", "开始下载", "<<返回"}) {
        EXPECT_TRUE(Shows(Main, Shown)) << Shown;
    }
    Shoot("main-1x-folder", Main);
    Click(Main, "<<返回");
    EXPECT_TRUE(WaitUntil([&] { return Shows(Main, TextDownloadNow); }, 5000));
    EXPECT_FALSE(Shows(Main, "保存路径："));
}

// A download from the start page: the progress page, the installer byte-exact under its Chinese name in
// "Keltrima\" beside the program, no side files left, the Install picture, the finished speed line, and
// nothing in the log.
TEST_F(KeltrimaWine, DownloadArrivesByteExact) {
    const std::string Content = testsupport::BinaryPattern(3 * 1024 * 1024, 19);
    Serve(Content, "512k");
    const TWineWindow Main = Start();
    Click(Main, TextDownloadNow);
    ASSERT_TRUE(WaitForGrowth(Target() + ".tmp", 512 * 1024));
    // The window answers while the transfer runs (each text read is a message its thread handles): the
    // progress text grows, and the speed line under the bar shows its figures.
    const std::string Early = ShownText(Main, "正在下载(");
    EXPECT_FALSE(Early.empty());
    EXPECT_TRUE(WaitUntil([&] { return ShownText(Main, "正在下载(") != Early; }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return !ShownText(Main, "/s  剩余 ").empty(); }, 5000));
    Shoot("main-1x-downloading", Main);

    ASSERT_TRUE(
        WaitUntil([&] { return SizeOf(Target()) == static_cast<std::int64_t>(Content.size()); }, 30000));
    ASSERT_TRUE(WaitUntil([&] { return Shows(Main, TextInstall); }, 10000));
    EXPECT_EQ(ReadFile(Target()), Content);
    EXPECT_FALSE(std::filesystem::exists(Target() + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(Target() + ".sdc"));
    EXPECT_TRUE(Shows(Main, "正在下载(100%)"));
    EXPECT_NE(ShownText(Main, "/s  已完成"), "") << "the speed line of a finished download";
    const std::vector<TNginxServer::TLogEntry> Requests = Gets(*FMirrorDX);
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Uri, "/uploads/" + Installer);
    EXPECT_TRUE(Gets(*FMirrorLT).empty()) << "the first line is the telecom line's mirror";
    EXPECT_TRUE(std::filesystem::is_empty(FProgramDir + "/Keltrima/Log"))
        << "a download that works logs nothing";
    Shoot("main-1x-finished", Main);
}

// The program killed in the middle of a transfer (as a crash or a killed task would end it) and started
// again: the next download continues from the partial file, asking the server for the rest only.
TEST_F(KeltrimaWine, DownloadResumesAfterTheProgramWasKilled) {
    const std::string Content = testsupport::BinaryPattern(2 * 1024 * 1024, 23);
    Serve(Content, "256k");
    Click(Start(), TextDownloadNow);
    ASSERT_TRUE(WaitForGrowth(Target() + ".tmp", 300 * 1024));
    FProgram.Kill();
    const std::int64_t Partial = SizeOf(Target() + ".tmp");
    ASSERT_GT(Partial, 0);
    ASSERT_LT(Partial, static_cast<std::int64_t>(Content.size()));
    EXPECT_TRUE(std::filesystem::exists(Target() + ".sdc"));

    // Started again, the download picture has the focus: Enter starts it.
    Start();
    FDriver->Keys({KeyReturn});
    ASSERT_TRUE(
        WaitUntil([&] { return SizeOf(Target()) == static_cast<std::int64_t>(Content.size()); }, 60000));
    EXPECT_EQ(ReadFile(Target()), Content);
    const std::vector<TNginxServer::TLogEntry> Requests = Gets(*FMirrorDX);
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_EQ(Requests[0].Range, "");
    EXPECT_EQ(Requests[1].Range, "bytes=" + std::to_string(Partial) + "-");
    EXPECT_EQ(Requests[1].Status, 206);
}

// A mirror without the installer (404): the failure prompt, and the failure's line in the daily log beside
// the program, in code page 936 with CR LF and no byte-order mark. Closing the prompt leads back to the
// start page; downloading again shows a fresh prompt.
TEST_F(KeltrimaWine, NotFoundShowsThePromptAndLogsInCodePage936) {
    Serve(std::string());
    const TWineWindow Main = Start();
    Click(Main, TextDownloadNow);
    TWineWindow Prompt = WaitBox("提示信息");
    EXPECT_EQ(Prompt.Width(), 413);
    EXPECT_EQ(Prompt.Height(), 161);
    EXPECT_TRUE(Shows(Prompt, TextFailPrompt));
    Shoot("prompt-1x", Prompt);

    const std::string LogDir = FProgramDir + "/Keltrima/Log";
    ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::is_empty(LogDir); }, 5000));
    const std::filesystem::path LogFile = std::filesystem::directory_iterator(LogDir)->path();
    EXPECT_EQ(LogFile.filename().string().rfind("keltrima_", 0), 0u) << LogFile;
    EXPECT_EQ(LogFile.extension(), ".log");
    const std::string Bytes = ReadFile(LogFile.string());
    ASSERT_GE(Bytes.size(), 16u);
    EXPECT_NE(Bytes.substr(0, 3), "\xEF\xBB\xBF") << "no byte-order mark";
    EXPECT_EQ(Bytes.substr(Bytes.size() - 2), "\r\n");
    EXPECT_EQ(Bytes.find('\n'), Bytes.size() - 1) << "one line, ended by CR LF";
    const std::string Prefix = "下载失败dsFail： ";
    EXPECT_EQ(Bytes.find(Prefix), std::string::npos) << "UTF-8 in the log";
    EXPECT_NE(Bytes.find("\xCF\xC2\xD4\xD8\xCA\xA7\xB0\xDC"
                         "dsFail\xA3\xBA "),
              std::string::npos)
        << "\"下载失败dsFail： \" in GBK";
    const std::string Line = FromGbk(Bytes);
    ASSERT_FALSE(Line.empty()) << "the log is no GBK text";
    EXPECT_EQ(Line.substr(12, 15), " [Information] ");
    EXPECT_EQ(Line.find(Prefix), 27u) << Line;

    // Downloading again: a second prompt, a window of its own; closed, the start page is back.
    const std::string First = Prompt.Handle;
    Click(Prompt, "重新下载");
    ASSERT_TRUE(WaitUntil(
        [&] {
            try {
                return FDriver->WaitWindow("提示信息", 100).Handle != First;
            } catch (const std::runtime_error&) {
                return false; // between the two prompts
            }
        },
        15000));
    Prompt = WaitBox("提示信息");
    EXPECT_TRUE(Shows(Prompt, TextFailPrompt));
    Click(Prompt, "关闭");
    EXPECT_TRUE(WaitUntil([&] { return Shows(Main, TextDownloadNow); }, 5000));
    EXPECT_FALSE(Shows(Main, "下载进度"));
}

// An installer already in the folder: the question names it. Esc keeps it and fetches nothing; the marked
// letter of "确定(&O)" replaces it with a fresh download.
TEST_F(KeltrimaWine, AnExistingInstallerIsReplacedOnlyWhenTheUserSaysSo) {
    const std::string Content = testsupport::BinaryPattern(256 * 1024, 29);
    Serve(Content);
    std::filesystem::create_directories(FProgramDir + "/Keltrima");
    { std::ofstream(Target(), std::ios::binary) << "an older installer"; }
    const TWineWindow Main = Start();

    Click(Main, TextDownloadNow);
    TWineWindow Box = WaitBox(TextConfirmTitle);
    EXPECT_EQ(ShownText(Box, "已存在"), TWineDriver::WindowsPath(Target()) + "已存在，需要重新下载吗？  ");
    EXPECT_TRUE(Shows(Box, TextOk));
    EXPECT_TRUE(Shows(Box, TextCancel));
    Shoot("question-1x", Box);
    FDriver->Keys({KeyEscape});
    ASSERT_TRUE(WaitUntil([&] { return !Showing(Box); }, 5000));
    EXPECT_EQ(ReadFile(Target()), "an older installer");
    EXPECT_TRUE(FMirrorDX->AccessLog().empty());
    EXPECT_TRUE(Shows(Main, TextDownloadNow));

    Click(Main, TextDownloadNow);
    Box = WaitBox(TextConfirmTitle);
    FDriver->Keys({KeyO});
    ASSERT_TRUE(
        WaitUntil([&] { return SizeOf(Target()) == static_cast<std::int64_t>(Content.size()); }, 30000));
    EXPECT_EQ(ReadFile(Target()), Content);
}

// Install starts the downloaded installer with the shell, and the program ends (-1).
TEST_F(KeltrimaWine, InstallStartsTheInstallerAndEnds) {
    Serve(ReadFile(KELTRIMA_STANDIN_EXE));
    const TWineWindow Main = Start();
    Click(Main, TextDownloadNow);
    ASSERT_TRUE(WaitUntil([&] { return Shows(Main, TextInstall); }, 30000));
    Click(Main, TextInstall);
    EXPECT_EQ(WaitForEnd(FProgram), 255);
    ASSERT_TRUE(WaitUntil([&] { return SizeOf(FRecord) > 0; }, 10000));
    EXPECT_EQ(ReadFile(FRecord), TWineDriver::WindowsPath(Target()) + "\n");
}

// Built with the maker's publisher (the tests' build takes the pin from KELTRIMA_TEST_PUBLISHER), the program
// takes only the installer that publisher signed, under a root the machine trusts (the test root, trusted in
// the Wine prefix by the session's fixture): that one brings the Install picture. A changed byte, another
// publisher's signature or none at all end as a failed download: the failure prompt, the log line, and no
// installer in the folder, nor anything of it left to resume.
TEST_F(KeltrimaWine, OnlyThePinnedPublishersInstallerCanBeInstalled) {
    const std::string Material = KELTRIMA_AUTHENTICODE_DIR;
    const std::string Pin = ReadFile(Material + "/pki/publisher.pin").substr(0, 64);
    testsupport::SetEnvironment("KELTRIMA_TEST_PUBLISHER", Pin.c_str());
    const struct {
        const char* Variant;
        bool Taken;
    } Cases[] = {
        {"signed.exe", true}, {"tampered.exe", false}, {"other.exe", false}, {"unsigned.exe", false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Variant);
        std::filesystem::remove_all(FProgramDir + "/Keltrima");
        const std::string Bytes = ReadFile(Material + "/variants/" + C.Variant);
        Serve(Bytes);
        const TWineWindow Main = Start();
        Click(Main, TextDownloadNow);
        if (C.Taken) {
            ASSERT_TRUE(WaitUntil([&] { return Shows(Main, TextInstall); }, 30000));
            EXPECT_EQ(ReadFile(Target()), Bytes);
        } else {
            const TWineWindow Prompt = WaitBox("提示信息");
            EXPECT_TRUE(Shows(Prompt, TextFailPrompt));
            const std::string LogDir = FProgramDir + "/Keltrima/Log";
            ASSERT_TRUE(WaitUntil([&] { return !std::filesystem::is_empty(LogDir); }, 5000));
            const std::string Log =
                FromGbk(ReadFile(std::filesystem::directory_iterator(LogDir)->path().string()));
            EXPECT_NE(Log.find("下载失败dsFail： 安装包签名校验失败！\r\n"), std::string::npos) << Log;
            EXPECT_FALSE(std::filesystem::exists(Target()));
            EXPECT_FALSE(std::filesystem::exists(Target() + ".tmp"));
            EXPECT_FALSE(std::filesystem::exists(Target() + ".sdc"));
        }
        FProgram.Kill();
    }
}

// The failure prompt's browser choice opens the first mirror's address, whichever line was chosen, and ends
// the program. The prefix's http handler is the stand-in, which records the address it was given.
TEST_F(KeltrimaWine, BrowserChoiceOpensTheFirstMirror) {
    const std::string Handler = "\"" + TWineDriver::WindowsPath(KELTRIMA_STANDIN_EXE) + "\" \"%1\"";
    ASSERT_EQ(testsupport::RunCommand(std::string("'") + KELTRIMA_WINE +
                                      "' reg add 'HKCR\\http\\shell\\open\\command' /ve /d '" + Handler +
                                      "' /f >/dev/null 2>&1"),
              0);
    Serve(std::string());
    const TWineWindow Main = Start();
    Click(Main, "联通");
    ASSERT_TRUE(WaitUntil([&] { return FDriver->Checked(Child(Main, "联通")); }, 5000));
    Click(Main, TextDownloadNow);
    const TWineWindow Prompt = WaitBox("提示信息");
    EXPECT_TRUE(FMirrorDX->AccessLog().empty());
    EXPECT_FALSE(FMirrorLT->AccessLog().empty()) << "the unicom line's mirror was asked";
    Click(Prompt, "使用浏览器下载");
    EXPECT_EQ(WaitForEnd(FProgram), 255);
    ASSERT_TRUE(WaitUntil([&] { return SizeOf(FRecord) > 0; }, 10000));
    const std::string Record = ReadFile(FRecord);
    EXPECT_EQ(Record.substr(Record.find('\t') + 1), FMirrorDX->BaseUrl() + "/uploads/" + Installer + "\n");
}

// Closing the window during a download (the system's close) stops the transfer and asks; "取消" downloads
// again from where it stopped, "确定(&O)" ends the program (-1) and keeps the partial file for later.
TEST_F(KeltrimaWine, ClosingDuringADownloadAsksFirst) {
    // Below the 4 MiB from which the rest comes in slices over several connections: one stream, whose two
    // requests are looked at below.
    const std::string Content = testsupport::BinaryPattern(3 * 1024 * 1024, 31);
    Serve(Content, "256k");
    const TWineWindow Main = Start();
    Click(Main, TextDownloadNow);
    ASSERT_TRUE(WaitForGrowth(Target() + ".tmp", 200 * 1024));
    FDriver->Ask({"close", Main.Handle});
    TWineWindow Box = WaitBox(TextConfirmTitle);
    EXPECT_EQ(ShownText(Box, "当前下载"), TextStopQuestion + "  ");
    Shoot("stop-question-1x", Box);
    const std::int64_t Stopped = SizeOf(Target() + ".tmp");
    Click(Box, TextCancel);
    ASSERT_TRUE(WaitForGrowth(Target() + ".tmp", Stopped)) << "the download goes on";

    FDriver->Ask({"close", Main.Handle});
    Box = WaitBox(TextConfirmTitle);
    Click(Box, TextOk);
    EXPECT_EQ(WaitForEnd(FProgram), 255);
    // The partial file and its state stay for the next start; the second request went on where the first
    // one had stopped (nginx logs a request once its connection is done).
    EXPECT_TRUE(std::filesystem::exists(Target() + ".tmp"));
    EXPECT_TRUE(std::filesystem::exists(Target() + ".sdc"));
    ASSERT_TRUE(WaitUntil([&] { return Gets(*FMirrorDX).size() == 2; }, 10000));
    EXPECT_EQ(Gets(*FMirrorDX)[0].Range, "");
    EXPECT_EQ(Gets(*FMirrorDX)[1].Range.rfind("bytes=", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(Target()));
}

// At 192 dpi the windows are laid out at twice the size, with the 2x pictures: the main window, and the
// message box centred on the screen.
TEST_F(KeltrimaWine, LayoutAt192Dpi) {
    UseDpi(192);
    Serve(std::string());
    std::filesystem::create_directories(FProgramDir + "/Keltrima");
    { std::ofstream(Target(), std::ios::binary) << "old"; }
    const TWineWindow Main = Start();
    EXPECT_EQ(Main.Width(), 1240);
    EXPECT_EQ(Main.Height(), 832);
    EXPECT_EQ(Main.Left, 856);
    EXPECT_EQ(Main.Top, 322);
    const TWineWindow DownloadNow = FDriver->Find(Main.Handle, TextDownloadNow);
    EXPECT_EQ(DownloadNow.Left - Main.Left, 398);
    EXPECT_EQ(DownloadNow.Top - Main.Top, 566);
    EXPECT_EQ(DownloadNow.Width(), 430);
    EXPECT_EQ(DownloadNow.Height(), 114);
    const TWineWindow Telecom = FDriver->Find(Main.Handle, "电信");
    EXPECT_EQ(Telecom.Width(), 98);
    EXPECT_EQ(Telecom.Height(), 34);
    Shoot("main-192dpi-start", Main, 48);

    Click(Main, TextDownloadNow);
    const TWineWindow Box = WaitBox(TextConfirmTitle);
    EXPECT_EQ(Box.Width(), 1000) << "a message wider than 413 pixels wraps in a box 500 wide";
    const TWineWindow Ok = FDriver->Find(Box.Handle, TextOk);
    EXPECT_EQ(Ok.Width(), 134);
    // 16 pixels from the body's right edge, which lies one pixel inside the frame.
    EXPECT_EQ(Box.Right - FDriver->Find(Box.Handle, TextCancel).Right, 2 * 15);
    Shoot("question-192dpi", Box, 48);

    // Replaced, the download finds no installer on the mirror: the failure prompt, at twice its size.
    Click(Box, TextOk);
    const TWineWindow Prompt = WaitBox("提示信息");
    EXPECT_EQ(Prompt.Width(), 826);
    EXPECT_EQ(Prompt.Height(), 322);
    Shoot("prompt-192dpi", Prompt, 48);
}

// With a compositing manager the main window casts its soft shadow: a separate window 16 pixels larger on
// every side, the band darkening the desktop by the template's steps below the form, the form undarkened.
TEST_F(KeltrimaWine, ShadowOfTheMainWindowWithACompositor) {
    StartCompositor();
    Serve(std::string());
    const TWineWindow Main = Start();
    const TWineWindow Shadow = FDriver->WaitClass("KeltrimaFormShadow", 5000);
    EXPECT_EQ(Shadow.Left, Main.Left - 16);
    EXPECT_EQ(Shadow.Top, Main.Top - 16);
    EXPECT_EQ(Shadow.Width(), 652);
    EXPECT_EQ(Shadow.Height(), 448);

    // The shadow follows its form after a short delay, and the compositor draws in its own time: the
    // screen is read once the band below the form shows (or after twenty seconds, for the checks to report).
    const int Middle = (Main.Left + Main.Right) / 2;
    QImage Screen;
    const auto Grey = [&Screen](int X, int Y) { return QColor(Screen.pixel(X, Y)).red(); };
    WaitUntil(
        [&] {
            Screen = Grab("main-1x-xcompmgr-screen");
            return Grey(Middle, Main.Bottom) < Grey(Shadow.Left - 20, Shadow.Top - 20) - 20;
        },
        20000);
    Screen.copy(Shadow.Left - 8, Shadow.Top - 8, Shadow.Width() + 16, Shadow.Height() + 16)
        .save(QString::fromStdString(Screenshots + "/main-1x-xcompmgr.png"));
    const int Background = Grey(Shadow.Left - 20, Shadow.Top - 20);
    const auto Expected = [Background](int Alpha) { return Background * (255 - Alpha) / 255; };
    const std::vector<int> Below{86, 58, 44, 29, 22, 14, 11, 7, 5, 3, 2, 1, 1, 0};
    for (std::size_t I = 0; I < Below.size(); ++I) {
        EXPECT_NEAR(Grey(Middle, Main.Bottom + static_cast<int>(I)), Expected(Below[I]), 3) << "row " << I;
    }
    EXPECT_EQ(Grey(Middle, Shadow.Bottom + 2), Background);
    // The form's own white below the start page's pictures, undarkened up to its edge.
    EXPECT_EQ(QColor(Screen.pixel(Middle, Main.Bottom - 1)).rgb() & 0xFFFFFFu, 0xFFFFFFu);

    // For a look: the failure prompt over the window, each with its shadow.
    Click(Main, TextDownloadNow);
    Shoot("prompt-1x-xcompmgr", WaitBox("提示信息"));
}

// The program's message box on its own (msgdlg_probe.exe ends with the box's result): each kind's title and
// buttons, the check box counted by the left and right buttons only, the kinds 0 to 2 always 1, the ways to
// dismiss it (Esc, the close image) 3, and a kind above 6 with neither icon nor button.
TEST_F(KeltrimaWine, MessageBoxAnswersWithItsResultCodes) {
    struct TCase {
        int Kind;
        std::string Title;
        bool Tick;          // the check box (caption "不再提醒") ticked before the answer
        std::string Answer; // a button's text, or "Esc"
        int Result;
    };
    const std::vector<TCase> Cases{
        {0, "提示信息", true, TextOk, 1},
        {3, TextConfirmTitle, false, "Esc", 3},
        {3, TextConfirmTitle, true, TextOk, 10},
        {4, TextConfirmTitle, true, "否(&N)", 2},
        {4, TextConfirmTitle, true, TextCancel, 30},
        {5, TextConfirmTitle, false, "否(&N)", 3},
        {6, TextConfirmTitle, false, "是(&Y)", 1},
        {9, "标题", false, "关闭", 3},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE("kind " + std::to_string(Case.Kind) + ", " + Case.Answer);
        TChildProcess Probe;
        Probe.Start({KELTRIMA_WINE, KELTRIMA_MSGDLG_PROBE_EXE, std::to_string(Case.Kind), "请选择保存路径。",
                     "", "不再提醒"},
                    FHome.File("probe.log"));
        const TWineWindow Box = WaitBox(Case.Title);
        EXPECT_EQ(Box.Width(), 300);
        EXPECT_EQ(Box.Height(), 183);
        if (Case.Tick) {
            for (const TChild& C : Children(Box)) {
                if (C.Class == "Button" && C.Visible && C.Text.empty()) {
                    FDriver->Click(C.Handle); // the check box, whose caption is the label beside it
                }
            }
        }
        if (Case.Answer == "Esc") {
            FDriver->Keys({KeyEscape});
        } else {
            Click(Box, Case.Answer);
        }
        EXPECT_EQ(WaitForEnd(Probe), Case.Result);
    }
}

// The detail pane: offered for a detail text, it opens 150 pixels below the message with the text, its
// button saying so, and closes again.
TEST_F(KeltrimaWine, MessageBoxFoldsItsDetailPaneOutAndIn) {
    TChildProcess Probe;
    Probe.Start(
        {KELTRIMA_WINE, KELTRIMA_MSGDLG_PROBE_EXE, "1", "请选择保存路径。", "first line\nsecond line"},
        FHome.File("probe.log"));
    const TWineWindow Box = WaitBox("错误信息");
    EXPECT_EQ(Box.Height(), 183);
    Click(Box, "显示详细信息");
    ASSERT_TRUE(WaitUntil([&] { return FDriver->Find(Box.Handle, "隐藏详细信息").Height() > 0; }, 5000));
    EXPECT_EQ(FDriver->Ask({"rect", Box.Handle}),
              "ok " + std::to_string(Box.Left) + " " + std::to_string(Box.Top) + " " +
                  std::to_string(Box.Right) + " " + std::to_string(Box.Bottom + 150));
    EXPECT_EQ(ShownText(Box, "first line"), "first line\\r\\nsecond line")
        << "the edit control's own line end";
    Shoot("detail-1x", FDriver->WaitWindow("错误信息"));
    Click(Box, "隐藏详细信息");
    ASSERT_TRUE(WaitUntil(
        [&] {
            return FDriver->Ask({"rect", Box.Handle}) ==
                   "ok " + std::to_string(Box.Left) + " " + std::to_string(Box.Top) + " " +
                       std::to_string(Box.Right) + " " + std::to_string(Box.Bottom);
        },
        5000));
    Click(Box, TextOk);
    EXPECT_EQ(WaitForEnd(Probe), 1);
}

// Pressing any mouse button on the banner and moving it drags the window (the system's move), and its shadow
// follows.
TEST_F(KeltrimaWine, TheBannerDragsTheWindowWithAnyMouseButton) {
    const TWineWindow Main = Start();
    const TWineWindow Shadow = FDriver->WaitClass("KeltrimaFormShadow", 5000);
    const auto At = [](int Left, int Top) {
        return "ok " + std::to_string(Left) + " " + std::to_string(Top) + " ";
    };
    const auto MovesTo = [&](const std::string& Window, int Left, int Top) {
        return WaitUntil([&] { return FDriver->Ask({"rect", Window}).rfind(At(Left, Top), 0) == 0; }, 5000);
    };
    FDriver->Ask(
        {"drag", std::to_string(Main.Left + 300), std::to_string(Main.Top + 100), "-200", "100", "right"});
    EXPECT_TRUE(MovesTo(Main.Handle, Main.Left - 200, Main.Top + 100));
    EXPECT_TRUE(MovesTo(Shadow.Handle, Main.Left - 216, Main.Top + 84));
    FDriver->Ask({"drag", std::to_string(Main.Left + 100), std::to_string(Main.Top + 200), "50", "-40"});
    EXPECT_TRUE(MovesTo(Main.Handle, Main.Left - 150, Main.Top + 60));
}

// keltrima.exe as it ships: its manifest asks for administrator rights, per-monitor dpi awareness (v2) and
// Common Controls 6, it carries its version, and it needs no DLL but the system's (no MinGW runtime).
TEST(KeltrimaExe, CarriesItsManifestAndNeedsOnlySystemDlls) {
    const std::string Exe = ReadFile(KELTRIMA_EXE);
    for (const char* Part :
         {"level=\"requireAdministrator\"", "PerMonitorV2", "Microsoft.Windows.Common-Controls"}) {
        EXPECT_NE(Exe.find(Part), std::string::npos) << Part;
    }
    std::string Version; // the version resource's texts are UTF-16
    for (const char C : std::string("FileDescription")) {
        Version += {C, '\0'};
    }
    EXPECT_NE(Exe.find(Version), std::string::npos) << "a version resource";
    TTempDir Dir;
    ASSERT_EQ(
        testsupport::RunCommand("'" KELTRIMA_OBJDUMP "' -p '" KELTRIMA_EXE "' > '" + Dir.File("dump") + "'"),
        0);
    std::istringstream Dump(ReadFile(Dir.File("dump")));
    std::vector<std::string> Dlls;
    for (std::string Line; std::getline(Dump, Line);) {
        const std::size_t At = Line.find("DLL Name: ");
        if (At != std::string::npos) {
            Dlls.push_back(Line.substr(At + 10));
        }
    }
    EXPECT_FALSE(Dlls.empty());
    for (const std::string& Dll : Dlls) {
        EXPECT_NE(Dll.rfind("lib", 0), 0u)
            << Dll << ": a MinGW runtime DLL (libstdc++, libgcc, libwinpthread)";
    }
    std::cout << "keltrima.exe: " << Exe.size() << " bytes, needs";
    for (const std::string& Dll : Dlls) {
        std::cout << " " << Dll;
    }
    std::cout << "\n";
}

} // namespace
