// The Win32 window chrome under Wine on the Wine session's X display: the sample window (winui_sample.exe)
// driven and watched through windriver.exe. The shadow's pixels are read back from the screen with a
// compositing manager (xcompmgr), the pictures compared with the committed ones, the texts read back.
// Screenshots of every run are kept in screenshots/ of the build folder, for a look.
#include "tests/support/ChildProcess.h"
#include "tests/support/WineDisplay.h"
#include "tests/support/WineDriver.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using testsupport::TChildProcess;
using testsupport::TWineDriver;
using testsupport::TWineWindow;

namespace {

const std::string SampleTitle = "Keltrima 窗口示例";
const std::string Pictures = KELTRIMA_PICTURES_DIR;
const std::string Screenshots = KELTRIMA_SCREENSHOTS_DIR;

void Pause(int Ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
}

using testsupport::CompositorRunning;

// The largest difference of any colour channel between two pictures of one size, and how many pixels differ
// by more than Tolerance.
struct TDifference {
    int Largest = 0;
    int Pixels = 0;
};
TDifference Compare(const QImage& A, const QImage& B, int Tolerance) {
    TDifference D;
    for (int Y = 0; Y < A.height(); ++Y)
        for (int X = 0; X < A.width(); ++X) {
            const QColor P = A.pixelColor(X, Y);
            const QColor Q = B.pixelColor(X, Y);
            const int Channel = std::max({std::abs(P.red() - Q.red()), std::abs(P.green() - Q.green()),
                                          std::abs(P.blue() - Q.blue())});
            D.Largest = std::max(D.Largest, Channel);
            D.Pixels += Channel > Tolerance ? 1 : 0;
        }
    return D;
}

// What a picture of app/pictures/ looks like drawn over Below (premultiplied source-over, as AlphaBlend).
QImage Over(QImage Below, const std::string& Picture) {
    Below = Below.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter Painter(&Below);
    Painter.drawImage(0, 0, QImage(QString::fromStdString(Pictures + "/" + Picture)));
    Painter.end();
    return Below;
}

// Dark pixels (any channel below 128) of a picture.
int Ink(const QImage& Picture) {
    int Count = 0;
    for (int Y = 0; Y < Picture.height(); ++Y)
        for (int X = 0; X < Picture.width(); ++X)
            Count += QColor(Picture.pixel(X, Y)).lightness() < 128 ? 1 : 0;
    return Count;
}

class WinuiWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(testsupport::UseWineSessionDisplay(KELTRIMA_WINE_DISPLAY_FILE).empty())
            << "no display of the Wine session (tests/windows/wine-session.sh)";
        std::filesystem::create_directories(Screenshots);
        FDriver = std::make_unique<TWineDriver>(KELTRIMA_WINE, KELTRIMA_WINDRIVER_EXE);
    }

    void TearDown() override {
        if (FSample.Running()) {
            try {
                FDriver->Ask({"close", FForm.Handle});
            } catch (const std::exception&) {
            }
            for (int I = 0; I < 50 && FSample.Running(); ++I)
                Pause(50);
        }
        FSample.Stop();
        FDriver.reset();
        FCompositor.Stop();
        if (FDpiChanged)
            SetDpi(96);
    }

    void StartCompositor() {
        FCompositor.Start({"xcompmgr"}, Screenshots + "/xcompmgr.log");
        const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!CompositorRunning() && std::chrono::steady_clock::now() < GiveUp)
            Pause(20);
        ASSERT_TRUE(CompositorRunning());
    }

    static void SetDpi(int Dpi) {
        const std::string Command = std::string("'") + KELTRIMA_WINE +
                                    "' reg add 'HKCU\\Control Panel\\Desktop' /v LogPixels /t REG_DWORD /d " +
                                    std::to_string(Dpi) + " /f >/dev/null 2>&1";
        ASSERT_EQ(testsupport::RunCommand(Command), 0);
    }
    void UseDpi(int Dpi) {
        FDpiChanged = true;
        SetDpi(Dpi);
    }

    // Starts the sample and waits until its form and its shadow are on the screen.
    void StartSample(const std::vector<std::string>& Arguments = {}) {
        std::vector<std::string> Argv{KELTRIMA_WINE, KELTRIMA_SAMPLE_EXE};
        Argv.insert(Argv.end(), Arguments.begin(), Arguments.end());
        FSample.Start(Argv, Screenshots + "/sample.log");
        FForm = FDriver->WaitWindow(SampleTitle, 20000);
        FShadow = FDriver->WaitClass("KeltrimaFormShadow", 5000);
        Pause(300); // the first paint of everything
    }

    // The screen within a window (or a rectangle of the screen); kept as Screenshots/Name.png as well.
    QImage Grab(const std::string& Name, const std::string& Window = "0") {
        const std::string Bmp = Screenshots + "/" + Name + ".bmp";
        FDriver->Capture(Window, Bmp);
        QImage Picture(QString::fromStdString(Bmp));
        Picture.save(QString::fromStdString(Screenshots + "/" + Name + ".png"));
        std::filesystem::remove(Bmp);
        return Picture.convertToFormat(QImage::Format_RGB32);
    }

    // Grab once Shown holds for what it shows: Wine, the X server and the compositing manager draw in their
    // own time. The last grab when Shown does not hold within twenty seconds, for the checks to report.
    QImage GrabWhen(const std::string& Name, const std::string& Window,
                    const std::function<bool(const QImage&)>& Shown) {
        const auto GiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        QImage Picture = Grab(Name, Window);
        while (!Shown(Picture) && std::chrono::steady_clock::now() < GiveUp) {
            Pause(50);
            Picture = Grab(Name, Window);
        }
        return Picture;
    }

    std::unique_ptr<TWineDriver> FDriver;
    TChildProcess FSample;
    TChildProcess FCompositor;
    TWineWindow FForm;
    TWineWindow FShadow;
    bool FDpiChanged = false;
};

// The band around the form with a compositing manager: the grey the compositor paints the root with,
// darkened by the shadow's alpha as the template's middle row and column give it (three pixels deep above,
// nine at the sides, thirteen below), and the form itself not darkened.
TEST_F(WinuiWineTest, ShadowBandHasItsSoftEdgeWithACompositor) {
    StartCompositor();
    StartSample();
    EXPECT_EQ(FForm.Width(), 620);
    EXPECT_EQ(FForm.Height(), 416);
    EXPECT_EQ(FShadow.Left, FForm.Left - 16);
    EXPECT_EQ(FShadow.Top, FForm.Top - 16);
    EXPECT_EQ(FShadow.Width(), 652);
    EXPECT_EQ(FShadow.Height(), 448);

    const QImage Banner =
        QImage(QString::fromStdString(Pictures + "/banner.png")).convertToFormat(QImage::Format_RGB32);
    const int Middle = (FForm.Left + FForm.Right) / 2;
    const int Centre = (FForm.Top + FForm.Bottom) / 2;
    const QImage Screen = GrabWhen("shadow-1x-xcompmgr", "0", [&](const QImage& Shown) {
        const int Ground = QColor(Shown.pixel(FShadow.Left - 40, FShadow.Top - 40)).red();
        return QColor(Shown.pixel(Middle, FForm.Bottom)).red() < Ground - 20 &&
               Compare(Shown.copy(FForm.Left, FForm.Top, 620, 241), Banner, 2).Pixels <= 620 * 241 / 100;
    });
    const int Background = QColor(Screen.pixel(FShadow.Left - 40, FShadow.Top - 40)).red();
    const auto Expected = [Background](int Alpha) { return Background * (255 - Alpha) / 255; };
    const auto Grey = [&Screen](int X, int Y) { return QColor(Screen.pixel(X, Y)).red(); };
    // Below the form: the template's column 65 from row 119 on.
    const std::vector<int> Below{86, 58, 44, 29, 22, 14, 11, 7, 5, 3, 2, 1, 1, 0};
    for (std::size_t I = 0; I < Below.size(); ++I)
        EXPECT_NEAR(Grey(Middle, FForm.Bottom + static_cast<int>(I)), Expected(Below[I]), 3)
            << "row " << I << " below";
    // Left of the form: the template's row 65 from column 15 outwards.
    const std::vector<int> Left{116, 77, 60, 28, 17, 7, 4, 1, 1};
    for (std::size_t I = 0; I < Left.size(); ++I)
        EXPECT_NEAR(Grey(FForm.Left - 1 - static_cast<int>(I), Centre), Expected(Left[I]), 3)
            << "column " << I;
    // Above: rows 15, 14, 13, 12 of the template's column 65.
    const std::vector<int> Above{143, 95, 63, 0};
    for (std::size_t I = 0; I < Above.size(); ++I)
        EXPECT_NEAR(Grey(Middle, FForm.Top - 1 - static_cast<int>(I)), Expected(Above[I]), 3)
            << "row " << I << " above";
    // Beyond the band nothing is darkened.
    EXPECT_EQ(Grey(Middle, FShadow.Bottom + 2), Background);
    EXPECT_EQ(Grey(FShadow.Right + 2, Centre), Background);
    // The form's own pixels are the banner's, undarkened, right to its edge.
    const QImage Edge = Screen.copy(FForm.Left, FForm.Top, 620, 241);
    EXPECT_LE(Compare(Edge, Banner, 2).Pixels, 620 * 241 / 100);
}

// Without a compositing manager the form still draws whole (Wine shows the shadow's band without alpha).
TEST_F(WinuiWineTest, FormIsWholeWithoutACompositor) {
    ASSERT_FALSE(CompositorRunning());
    StartSample();
    const QImage Banner =
        QImage(QString::fromStdString(Pictures + "/banner.png")).convertToFormat(QImage::Format_RGB32);
    const auto Misses = [&](const QImage& Form) {
        return Compare(Form.copy(0, 0, 620, 241), Banner, 2).Pixels;
    };
    const QImage Form = GrabWhen("form-1x-plain", FForm.Handle,
                                 [&](const QImage& Shown) { return Misses(Shown) <= 620 * 241 / 100; });
    Grab("sample-1x-plain");
    EXPECT_LE(Misses(Form), 620 * 241 / 100);
}

// The shadow hides with its form: minimised by the title button, the form and its shadow leave the screen.
TEST_F(WinuiWineTest, MinimisingHidesTheShadow) {
    StartSample();
    ASSERT_TRUE(FDriver->State(FShadow.Handle).Visible);
    FDriver->Click(FDriver->Find(FForm.Handle, "最小化").Handle);
    bool Hidden = false;
    for (int I = 0; I < 100 && !Hidden; ++I) {
        Pause(30);
        Hidden = !FDriver->State(FShadow.Handle).Visible;
    }
    EXPECT_TRUE(Hidden);
    EXPECT_TRUE(FDriver->State(FForm.Handle).Iconic);
}

// A title button shows its normal picture over the banner, its hover picture while the mouse is over it,
// and its normal picture again when the mouse leaves.
TEST_F(WinuiWineTest, TitleButtonShowsItsPicturesByTheMouse) {
    StartSample();
    const TWineWindow Close = FDriver->Find(FForm.Handle, "关闭");
    ASSERT_EQ(Close.Width(), 30);
    ASSERT_EQ(Close.Height(), 27);
    const QImage Banner = QImage(QString::fromStdString(Pictures + "/banner.png"))
                              .copy(Close.Left - FForm.Left, Close.Top - FForm.Top, 30, 27);
    const QImage Normal = Over(Banner, "close_normal.png");
    const QImage Hover = Over(Banner, "close_hover.png");
    ASSERT_GT(Compare(Normal, Hover, 2).Pixels, 20) << "the two pictures must differ to tell them apart";

    const auto Showing = [](const QImage& Picture) {
        return [&Picture](const QImage& Shown) { return Compare(Shown, Picture, 3).Pixels <= 3; };
    };
    FDriver->Mouse(FForm.Left + 200, FForm.Top + 300);
    EXPECT_LE(Compare(GrabWhen("close-normal", Close.Handle, Showing(Normal)), Normal, 3).Pixels, 3);
    FDriver->Mouse(Close.Left + 15, Close.Top + 13);
    EXPECT_LE(Compare(GrabWhen("close-hover", Close.Handle, Showing(Hover)), Hover, 3).Pixels, 3);
    FDriver->Mouse(FForm.Left + 200, FForm.Top + 300);
    EXPECT_LE(Compare(GrabWhen("close-left", Close.Handle, Showing(Normal)), Normal, 3).Pixels, 3);
}

// The Chinese captions are drawn with the font the sample brings: ink of their own for each text, where a
// missing font shows the same empty box for every character.
TEST_F(WinuiWineTest, ChineseTextIsDrawnWithTheBundledFont) {
    StartSample();
    const TWineWindow Telecom = FDriver->Find(FForm.Handle, "电信");
    const TWineWindow Unicom = FDriver->Find(FForm.Handle, "联通");
    const TWineWindow Path = FDriver->Find(FForm.Handle, "保存路径：");
    // The captions beside the round boxes (from 18 pixels on), at one size, once drawn.
    const auto Caption = [&](const std::string& Name, const TWineWindow& Box) {
        const auto Cut = [&Box](const QImage& Shown) {
            return Shown.copy(18, 0, Box.Width() - 18, Box.Height());
        };
        return Cut(GrabWhen(Name, Box.Handle, [&](const QImage& Shown) { return Ink(Cut(Shown)) > 15; }));
    };
    const QImage A = Caption("caption-telecom", Telecom);
    const QImage B = Caption("caption-unicom", Unicom);
    EXPECT_GT(Ink(A), 15);
    EXPECT_GT(Ink(B), 15);
    EXPECT_GT(Compare(A, B, 60).Pixels, 20) << "two different texts drawn alike: boxes in place of glyphs";
    EXPECT_GT(Ink(GrabWhen("label-path", Path.Handle, [](const QImage& Shown) { return Ink(Shown) > 30; })),
              30);
}

// Every text is a child window whose text is its caption; checks and clicks reach the controls, by
// BM_CLICK and by the keyboard (the marked letter of "确定(&O)").
TEST_F(WinuiWineTest, ChildTextsChecksAndClicks) {
    StartSample({"--percent", "37"});
    EXPECT_EQ(FDriver->Text(FDriver->Find(FForm.Handle, "正在下载(37%)").Handle), "正在下载(37%)");
    EXPECT_EQ(FDriver->Find(FForm.Handle, "C:\\Keltrima\\").Width(), 362);
    const std::string Status = FDriver->Find(FForm.Handle, "点击：无").Handle;
    const std::string Telecom = FDriver->Find(FForm.Handle, "电信").Handle;
    const std::string Unicom = FDriver->Find(FForm.Handle, "联通").Handle;
    EXPECT_TRUE(FDriver->Checked(Telecom));
    EXPECT_FALSE(FDriver->Checked(Unicom));

    const auto WaitForStatus = [&](const std::string& Text) {
        for (int I = 0; I < 100 && FDriver->Text(Status) != Text; ++I)
            Pause(20);
        return FDriver->Text(Status);
    };
    FDriver->Click(Unicom);
    EXPECT_EQ(WaitForStatus("点击：联通"), "点击：联通");
    EXPECT_FALSE(FDriver->Checked(Telecom));
    EXPECT_TRUE(FDriver->Checked(Unicom));
    FDriver->Click(FDriver->Find(FForm.Handle, "立即下载").Handle);
    EXPECT_EQ(WaitForStatus("点击：立即下载"), "点击：立即下载");
    FDriver->Keys({'O'});
    EXPECT_EQ(WaitForStatus("点击：确定"), "点击：确定");
    // The close button ends the sample.
    FDriver->Click(FDriver->Find(FForm.Handle, "关闭").Handle);
    for (int I = 0; I < 100 && FSample.Running(); ++I)
        Pause(30);
    EXPECT_FALSE(FSample.Running());
}

// At 192 dpi the sample is laid out at twice the size, draws the 2x pictures and casts a band twice as wide.
TEST_F(WinuiWineTest, PicturesAndShadowAt192Dpi) {
    UseDpi(192);
    StartCompositor();
    StartSample();
    EXPECT_EQ(FForm.Width(), 1240);
    EXPECT_EQ(FForm.Height(), 832);
    EXPECT_EQ(FShadow.Width(), 1240 + 64);
    EXPECT_EQ(FShadow.Left, FForm.Left - 32);
    const QImage Twice =
        QImage(QString::fromStdString(Pictures + "/banner@2x.png")).convertToFormat(QImage::Format_RGB32);
    const auto Misses = [&](const QImage& Form) {
        return Compare(Form.copy(0, 0, 1240, 482), Twice, 2).Pixels;
    };
    const QImage Form = GrabWhen("form-192dpi", FForm.Handle,
                                 [&](const QImage& Shown) { return Misses(Shown) <= 1240 * 482 / 100; });
    Grab("sample-192dpi-xcompmgr");
    EXPECT_LE(Misses(Form), 1240 * 482 / 100);
    const TWineWindow Close = FDriver->Find(FForm.Handle, "关闭");
    EXPECT_EQ(Close.Width(), 60);
    EXPECT_EQ(Close.Height(), 54);
}

} // namespace
