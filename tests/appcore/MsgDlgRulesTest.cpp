// The message box's rules without a window: its kinds, result codes, the width rule, the buttons from the
// right, and how it reads detail texts and captions. tests/dialogs shows the same box drawn by Qt.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "appcore/MsgDlgRules.h"

namespace {

// Null and empty both become "", so a kind with no stored title and a missing caption both match
// an empty expectation; these checks cannot tell null from "".
std::string Caption(const char* Text) {
    return Text == nullptr ? std::string() : std::string(Text);
}

// Kinds 0 to 6 each name a title, an icon and three captions; kind 7 and 255, the top of the byte
// range, get no title, no icon and no buttons.
TEST(MsgDlgRulesTest, EachKindHasItsTitleIconAndButtons) {
    struct TCase {
        int Kind;
        const char* Title; // nullptr: the stored title stays
        TMsgDlgIcon Icon;
        // An empty caption marks a slot that the kind leaves without a button.
        std::array<const char*, 3> Captions;
    };
    const TCase cases[] = {
        {0, "提示信息", TMsgDlgIcon::Information, {"确定(&O)", "", ""}},
        {1, "错误信息", TMsgDlgIcon::Error, {"确定(&O)", "", ""}},
        {2, "警告信息", TMsgDlgIcon::Warning, {"确定(&O)", "", ""}},
        {3, "确认信息", TMsgDlgIcon::Confirm, {"确定(&O)", "", "取消"}},
        {4, "确认信息", TMsgDlgIcon::Confirm, {"是(&Y)", "否(&N)", "取消"}},
        {5, "确认信息", TMsgDlgIcon::Confirm, {"是(&Y)", "", "否(&N)"}},
        {6, "确认信息", TMsgDlgIcon::Confirm, {"是(&Y)", "", "否(&N)"}},
        {7, nullptr, TMsgDlgIcon::None, {"", "", ""}},
        {255, nullptr, TMsgDlgIcon::None, {"", "", ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.Kind));
        const TMsgDlgLook look = MsgDlgLook(static_cast<std::uint8_t>(c.Kind));
        EXPECT_EQ(Caption(look.Title), Caption(c.Title));
        EXPECT_EQ(look.Icon, c.Icon);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(Caption(look.Captions[i]), Caption(c.Captions[i])) << "button " << i;
        }
    }
}

TEST(MsgDlgRulesTest, ResultCodes) {
    struct TCase {
        int Kind;
        TMsgDlgButton Button; // mbbDetail: dismissed without a button
        bool Checked;
        int Expected;
    };
    const TCase cases[] = {
        {0, mbbLeft, false, 1},  {0, mbbLeft, true, 1},   {1, mbbLeft, true, 1},
        {2, mbbLeft, true, 1},   {0, mbbDetail, true, 3}, {3, mbbLeft, false, 1},
        {3, mbbLeft, true, 10},  {3, mbbRight, false, 3}, {3, mbbRight, true, 30},
        {3, mbbDetail, true, 3}, {4, mbbLeft, true, 10},  {4, mbbCentre, false, 2},
        {4, mbbCentre, true, 2}, {4, mbbRight, true, 30}, {5, mbbRight, false, 3},
        {6, mbbLeft, true, 10},  {7, mbbDetail, true, 3}, {255, mbbDetail, false, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.Kind) + ", button " + std::to_string(c.Button) +
                     (c.Checked ? ", ticked" : ""));
        // Only a pressed button is turned into a code first; a dismissal passes false and 0, and
        // the table expects 3 for it whatever the kind or the tick.
        const bool byButton = c.Button != mbbDetail;
        const int pressed = byButton ? MsgDlgButtonResult(c.Button, c.Checked) : 0;
        // In these rows a tick changes only the left and right buttons of kinds 3 to 6: kind 3
        // right gives 3, or 30 ticked, and a ticked left gives 10. The centre gives 2 either way,
        // and kinds 0 to 2 give 1.
        EXPECT_EQ(MsgDlgResult(static_cast<std::uint8_t>(c.Kind), byButton, pressed), c.Expected);
    }
    // The detail button has no result code of its own, ticked or not.
    EXPECT_EQ(MsgDlgButtonResult(mbbDetail, true), 0);
}

TEST(MsgDlgRulesTest, TheBoxFitsItsMessage) {
    struct TCase {
        const char* What;
        int Width;
        TMessageFit Expected;
    };
    const TCase cases[] = {
        {"a short message keeps 300", 150, {300, false, 0, 1}},
        {"up to 213 pixels keeps 300", 213, {300, false, 0, 1}},
        {"214 widens", 214, {67 + 214 + 20, false, 0, 1}},
        {"300 pixels give 387", 300, {387, false, 0, 1}},
        {"413 pixels still fit on one line", 413, {500, false, 0, 1}},
        {"414 wrap at 413 on two lines", 414, {500, true, 413, 2}},
        {"three lines", 3 * 413, {500, true, 413, 3}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // The form width is 67 + text + 20, held between 300 and 500. So 213 gives exactly 300 and
        // 300 gives 387, while 413 reaches the cap. Longer text wraps at 413 pixels: 414 needs two
        // lines and 1239 needs three.
        const TMessageFit fit = FitMessage(c.Width, 67);
        EXPECT_EQ(fit.FormWidth, c.Expected.FormWidth);
        EXPECT_EQ(fit.Wrap, c.Expected.Wrap);
        // WrapWidth and Lines are compared only for the rows that wrap.
        if (c.Expected.Wrap) {
            EXPECT_EQ(fit.WrapWidth, c.Expected.WrapWidth);
            EXPECT_EQ(fit.Lines, c.Expected.Lines);
        }
    }
    // The message panel grows by what the message reaches below 80 pixels (10 below the label kept free):
    // three lines of 20 pixels at top 14 make it 4 pixels taller; one line leaves it.
    EXPECT_EQ(MessagePanelGrowth(14 + 3 * 20), 4);
    EXPECT_EQ(MessagePanelGrowth(14 + 20), 0);
    // The height is the sum of the three parts, 35 + 102 + 46 = 183, and the true flag adds 150
    // more, giving 333.
    EXPECT_EQ(MsgDlgFormHeight(35, 102, 46, false), 183);
    EXPECT_EQ(MsgDlgFormHeight(35, 102, 46, true), 333);
}

TEST(MsgDlgRulesTest, ButtonsFromTheRight) {
    struct TCase {
        int Kind;
        bool Detail;
        int FormWidth;            // after arranging
        std::array<int, 4> Lefts; // left, centre, right, detail; -1 where hidden
    };
    const TCase cases[] = {
        {0, false, 300, {217, -1, -1, -1}},
        {0, true, 300, {217, -1, -1, 129}},
        {3, false, 300, {142, -1, 217, -1}},
        {3, true, 300, {142, -1, 217, 54}},
        {4, false, 300, {67, 142, 217, -1}},
        // Four buttons need 16 + 67 + 8 + 67 + 8 + 67 + 8 + 80 + 16 pixels: the box grows to hold them.
        {4, true, 337, {104, 179, 254, 16}},
        {5, false, 300, {142, -1, 217, -1}},
        {6, true, 300, {142, -1, 217, 54}},
        {7, false, 300, {-1, -1, -1, -1}},
        {7, true, 300, {-1, -1, -1, 204}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.Kind) + (c.Detail ? " with detail" : ""));
        // With widths 67, 67, 67 and 80, the right button sits 16 from the edge at 300 - 16 - 67 =
        // 217, and each further button sits 8 to the left of the last (142, then 67). Detail
        // follows the leftmost one shown, as in 142 - 8 - 80 = 54; alone it takes 300 - 16 - 80 =
        // 204.
        const TButtonRow row =
            ArrangeButtons(static_cast<std::uint8_t>(c.Kind), c.Detail, 300, {67, 67, 67, 80});
        EXPECT_EQ(row.FormWidth, c.FormWidth);
        EXPECT_EQ(row.Lefts, c.Lefts);
    }
    // The detail button's caption switches with the flag passed in.
    EXPECT_EQ(std::string(DetailButtonCaption(false)), "显示详细信息");
    EXPECT_EQ(std::string(DetailButtonCaption(true)), "隐藏详细信息");
}

TEST(MsgDlgRulesTest, BlankTextsAndDetailLines) {
    // Blank covers ASCII and Unicode spaces, line ends, tab and the DEL byte; a zero-width space,
    // a lone 0xFF byte and any visible character count as text.
    for (const char* blank : {"", "    ", "\r\n\t \n", "\u3000", "\u00a0\u2028", "\x7f"}) {
        EXPECT_TRUE(IsBlankText(blank)) << blank;
    }
    for (const char* text : {"错误代码 12029", " x ", "\u200b", "\xff"}) {
        EXPECT_FALSE(IsBlankText(text)) << text;
    }
    EXPECT_EQ(DetailLines("地址: http://127.0.0.1/\r\n错误: 无法连接\r\n"),
              "地址: http://127.0.0.1/\n错误: 无法连接\n");
    // A lone \r and \r\n each end a line, so a \n followed by \r gives two line ends, the second
    // one an empty line.
    EXPECT_EQ(DetailLines("a\rb\n\rc\r"), "a\nb\n\nc\n");
    // The message text gets two trailing spaces appended.
    EXPECT_EQ(MsgDlgMessageText("下载完成"), "下载完成  ");
}

TEST(MsgDlgRulesTest, ALongWordGetsBreakOpportunitiesAndLosesNothing) {
    const std::string zwsp = "\xE2\x80\x8B";
    // Breaks go between the Latin letters and dots and after the slash, but none next to a space
    // or the Chinese characters.
    EXPECT_EQ(BreakableAnywhere("ab c"), "a" + zwsp + "b c");
    EXPECT_EQ(BreakableAnywhere("文件/a.exe"),
              "文件/" + zwsp + "a" + zwsp + "." + zwsp + "e" + zwsp + "x" + zwsp + "e");
    std::string shown = BreakableAnywhere("无法写入文件 /home/x/Keltrima.exe.tmp，请检查");
    // Removing every zero-width space must give back the input byte for byte.
    for (std::size_t at; (at = shown.find(zwsp)) != std::string::npos;) {
        shown.erase(at, zwsp.size());
    }
    EXPECT_EQ(shown, "无法写入文件 /home/x/Keltrima.exe.tmp，请检查");
}

} // namespace
