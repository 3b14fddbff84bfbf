// The Win32 chrome's own rules, in one Windows test program run under Wine: the shadow's picture, the
// picture button's geometry, states and stretch, the progress fill, the message loop's tick and wake-up.
#include "winui/Form.h"
#include "winui/MessageLoop.h"
#include "winui/ModalSpeedButton.h"
#include "winui/PNGImageButton.h"
#include "winui/ProgressPanel.h"
#include "winui/ShadowPicture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace winui;

namespace {

int Alpha(const TBitmap32& picture, int x, int y) {
    return static_cast<int>(picture.At(x, y) >> 24);
}

TEST(ShadowPicture, TemplateHasTheSoftStepsOfTheDesign) {
    const TBitmap32 t = MakeShadowTemplate(0x000000, 2, 96);
    ASSERT_EQ(t.Width(), 135);
    const std::vector<int> above{0, 63, 95, 143, 167}; // column 65, rows 12 to 16
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Alpha(t, 65, 12 + i), above[static_cast<std::size_t>(i)]) << "row " << 12 + i;
    const std::vector<int> side{1, 1, 4, 7, 17, 28, 60, 77, 116}; // row 65, columns 7 to 15
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(Alpha(t, 7 + i, 65), side[static_cast<std::size_t>(i)]) << "column " << 7 + i;
        EXPECT_EQ(Alpha(t, 134 - 7 - i, 65), side[static_cast<std::size_t>(i)]) << "mirrored column";
    }
    // Column 65 below: row 118 lies inside (its blurred grey 110 untinted, no alpha), the band from row 119.
    EXPECT_EQ(t.At(65, 118), 0x006E6E6Eu);
    const std::vector<int> below{86, 58, 44, 29, 22, 14, 11, 7, 5, 3, 2, 1, 1, 0};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(Alpha(t, 65, 119 + i), below[static_cast<std::size_t>(i)]) << "row " << 119 + i;
    // Black: every colour byte premultiplied to 0; another colour is premultiplied by the alpha.
    EXPECT_EQ(t.At(65, 120) & 0xFFFFFFu, 0u);
    const TBitmap32 red = MakeShadowTemplate(0xFF0000, 2, 96);
    EXPECT_EQ((red.At(65, 120) >> 16) & 0xFF, 58u);
    EXPECT_EQ(red.At(65, 120) & 0xFFFFu, 0u);
}

TEST(ShadowPicture, BandAroundAFormOfAnySize) {
    const TBitmap32 t = MakeShadowTemplate(0, 2, 96);
    struct TCase {
        int Width, Height;
    };
    for (const TCase c : {TCase{620, 416}, TCase{413, 161}, TCase{20, 10}}) {
        TBitmap32 picture(c.Width + 32, c.Height + 32);
        AssembleShadow(t, 96, picture);
        const int bw = picture.Width();
        const int bh = picture.Height();
        // The top strip repeats the template's column 65, whatever the width.
        for (int y = 0; y < 16; ++y)
            for (int x = 31; x < bw - 32; ++x)
                ASSERT_EQ(picture.At(x, y), t.At(65, y)) << c.Width << ": " << x << ", " << y;
        // The bottom rows from the template's bottom band, the left columns from its left band.
        EXPECT_EQ(Alpha(picture, bw / 2, bh - 16), 86);
        EXPECT_EQ(Alpha(picture, 15, bh / 2),
                  bh / 2 >= 30 && bh / 2 < bh - 32 ? 116 : Alpha(picture, 15, bh / 2));
        // Under the form nothing: not a single pixel of alpha.
        for (int y = 16; y < bh - 16; ++y)
            for (int x = 16; x < bw - 16; ++x)
                ASSERT_EQ(picture.At(x, y), 0u) << c.Width << ": " << x << ", " << y;
    }
}

TEST(ShadowPicture, BandGrowsWithTheDpi) {
    const TBitmap32 t = MakeShadowTemplate(0, 2, 192);
    EXPECT_EQ(t.Width(), 270);
    TBitmap32 picture(1240 + 64, 832 + 64);
    AssembleShadow(t, 192, picture);
    // Still a soft edge: darker next to the form, clear at the band's outer edge, with steps between.
    const int x = picture.Width() / 2;
    const int first = 832 + 32;
    EXPECT_GT(Alpha(picture, x, first), 60);
    EXPECT_GT(Alpha(picture, x, first), Alpha(picture, x, first + 6));
    EXPECT_GT(Alpha(picture, x, first + 6), Alpha(picture, x, first + 14));
    EXPECT_LE(Alpha(picture, x, picture.Height() - 1), 1);
    EXPECT_EQ(picture.At(x, 40), 0u);
}

TEST(PNGImageButton, TargetRectCentresAndSqueezes) {
    const auto r = [](SIZE client, SIZE picture) { return TPNGImageButton::TargetRect(client, picture); };
    const RECT same = r({30, 27}, {30, 27});
    EXPECT_EQ(same.left, 0);
    EXPECT_EQ(same.right, 30);
    EXPECT_EQ(r({31, 27}, {30, 27}).left, 1);
    const RECT wide = r({30, 27}, {50, 27}); // wider than the button: squeezed into it, not cut
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.right, 30);
}

TEST(PNGImageButton, StretchKeepsTheBordersOnlyWhereTheyFit) {
    TBitmap32 picture(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            picture.At(x, y) = y < 3 ? 0xFF0000FFu : (y >= 7 ? 0xFF00FF00u : 0xFFFF0000u);
    // Height 40 with borders of 3 rows: the top and bottom 3 rows keep their colours, the middle stretches.
    const TBitmap32 tall = TPNGImageButton::StretchFixedBorders(picture, {10, 40}, 0, 3);
    ASSERT_EQ(tall.Height(), 40);
    EXPECT_EQ(tall.At(5, 2), 0xFF0000FFu);
    EXPECT_EQ(tall.At(5, 3), 0xFFFF0000u);
    EXPECT_EQ(tall.At(5, 36), 0xFFFF0000u);
    EXPECT_EQ(tall.At(5, 37), 0xFF00FF00u);
    // 2 x 5 is not less than 10: no slicing, the picture as it is (and stretched when drawn).
    const TBitmap32 same = TPNGImageButton::StretchFixedBorders(picture, {10, 10}, 0, 5);
    EXPECT_EQ(same.Height(), 10);
    EXPECT_EQ(same.At(5, 5), picture.At(5, 5));
}

// A form of the test program with one picture button, laid out at the session's dpi (96).
class ChromeWindowTest : public ::testing::Test {
protected:
    ChromeWindowTest() : FForm(L"winui unit test", RECT{100, 100, 300, 200}) {}
    TComApartment FCom;
    TForm FForm;
};

TEST_F(ChromeWindowTest, PictureButtonStatesFollowTheMouse) {
    TPNGImageButtonEx button(FForm.Handle(), RECT{10, 10, 20, 20}, L"关闭");
    button.SetPngImg(L"close_normal.png");
    button.SetPngOver(L"close_hover.png");
    // AutoSize: the normal picture gives the button its size.
    EXPECT_EQ(button.Width(), 30);
    EXPECT_EQ(button.Height(), 27);
    int clicks = 0;
    button.OnClick = [&clicks] { ++clicks; };
    using P = TPNGImageButton::TPicture;
    ::SendMessageW(button.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(button.CurrentPicture(), P::Over);
    ::SendMessageW(button.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(button.CurrentPicture(), P::Over) << "no pressed picture: pressing changes nothing";
    ::SendMessageW(button.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.CurrentPicture(), P::Img) << "released: the normal picture, as Over was current";
    ::SendMessageW(button.Handle(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(button.CurrentPicture(), P::Img);
    // Disabled: a picture at a third of the normal one's colours.
    button.SetEnabled(false);
    EXPECT_EQ(button.CurrentPicture(), P::Disabled);
    const std::uint32_t normal = button.Picture(P::Img).At(15, 13);
    const std::uint32_t dimmed = button.Picture(P::Disabled).At(15, 13);
    EXPECT_EQ(dimmed >> 24, normal >> 24);
    EXPECT_EQ(dimmed & 0xFF, (normal & 0xFF) / 3);
    button.Press();
    EXPECT_EQ(clicks, 1) << "a disabled button takes no click";
}

TEST_F(ChromeWindowTest, GroupedButtonsReleaseEachOther) {
    TPNGImageButtonEx first(FForm.Handle(), RECT{0, 0, 30, 27}, L"一");
    TPNGImageButtonEx second(FForm.Handle(), RECT{40, 0, 70, 27}, L"二");
    for (TPNGImageButtonEx* button : {&first, &second}) {
        button->SetPngImg(L"min_normal.png");
        button->SetPngDown(L"min_hover.png");
        button->SetGroupIndex(1);
    }
    ::SendMessageW(first.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ::SendMessageW(first.Handle(), WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(first.Down());
    EXPECT_EQ(first.CurrentPicture(), TPNGImageButton::TPicture::Down)
        << "a latched button keeps its picture";
    ::SendMessageW(second.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(second.Down());
    EXPECT_FALSE(first.Down());
    EXPECT_EQ(first.CurrentPicture(), TPNGImageButton::TPicture::Img);
}

TEST_F(ChromeWindowTest, ProgressFillIsTheWholePercentOfTheTrack) {
    TProgressPanel bar(FForm.Handle(), RECT{0, 0, 551, 19}, L"progress_track.png", L"progress_fill.png");
    struct TCase {
        int Percent, Fill;
    };
    for (const TCase c : {TCase{0, 0}, TCase{1, 5}, TCase{50, 275}, TCase{100, 551}, TCase{120, 661}}) {
        bar.SetPercent(c.Percent);
        EXPECT_EQ(bar.FillWidth(), c.Fill) << c.Percent << "%";
    }
    EXPECT_EQ(::SendMessageW(bar.Handle(), PBM_GETPOS, 0, 0), 100) << "read out at most 100";
}

// The keyboard marks: hidden in a form just shown, shown once a key reaches it through the message loop,
// and a marked caption is drawn without its mark until then ("&&" stays a literal "&").
TEST_F(ChromeWindowTest, KeyboardMarksShowOnceTheKeyboardIsUsed) {
    TModalSpeedButton ok(FForm.Handle(), RECT{0, 0, 67, 30}, L"确定(&O)");
    FForm.Show();
    EXPECT_FALSE(TControl::FocusMarksShown(ok.Handle()));
    EXPECT_FALSE(TControl::AcceleratorsShown(ok.Handle()));
    struct TCase {
        const wchar_t* Caption;
        const wchar_t* Hidden;
    };
    for (const TCase c : {TCase{L"确定(&O)", L"确定(O)"}, TCase{L"&&Co", L"&Co"}, TCase{L"a&", L"a&"},
                          TCase{L"取消", L"取消"}}) {
        UINT format = 0;
        EXPECT_EQ(TControl::CaptionToDraw(ok.Handle(), c.Caption, format), c.Hidden);
        EXPECT_EQ(format, static_cast<UINT>(DT_NOPREFIX));
    }

    MSG key{ok.Handle(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    HandleMessage(key);
    EXPECT_TRUE(TControl::FocusMarksShown(ok.Handle()));
    EXPECT_TRUE(TControl::AcceleratorsShown(ok.Handle()));
    UINT format = DT_NOPREFIX;
    EXPECT_EQ(TControl::CaptionToDraw(ok.Handle(), L"确定(&O)", format), L"确定(&O)");
    EXPECT_EQ(format, 0u);
    FForm.Hide();
}

TEST(MessageLoop, TicksAndWakesFromAnotherThread) {
    int ticks = 0;
    bool woken = false;
    TUiWaker waker([&woken] { woken = true; });
    std::atomic<bool> go{false};
    std::thread other([&] {
        while (!go)
            std::this_thread::yield();
        EXPECT_TRUE(waker.Wake());
    });
    const DWORD start = ::GetTickCount();
    EXPECT_TRUE(RunLoopUntil([&] { return ticks >= 3; }, 50,
                             [&] {
                                 ++ticks;
                                 go = true;
                             }));
    EXPECT_GE(::GetTickCount() - start, 100u);
    EXPECT_TRUE(RunLoopUntil([&] { return woken; }, 50));
    other.join();
}

} // namespace
