// The rules of the program's message box (ShowMsgDlg), for every front end that draws it: the kinds with
// their titles, icons and buttons, the result codes, how the box fits its message and places its buttons, and
// how it reads the detail text and the check box's caption. A front end measures its texts and draws; these
// functions decide.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The kind of box: its title, icon and buttons. Any value above mbkYesNo2 shows the stored title, no icon
// and no button.
enum TMsgDlgKind : std::uint8_t {
    mbkInformation = 0, // "提示信息", OK
    mbkError = 1,       // "错误信息", OK
    mbkWarning = 2,     // "警告信息", OK
    mbkOkCancel = 3,    // "确认信息", OK and Cancel
    mbkYesNoCancel = 4, // "确认信息", Yes, No and Cancel
    mbkYesNo = 5,       // "确认信息", Yes and No
    mbkYesNo2 = 6,      // the same as mbkYesNo
};

// What ShowMsgDlg returns.
enum TMsgDlgResult : int {
    mbrLeft = 1,          // the left button with the check box clear; any button of the kinds 0 to 2
    mbrCentre = 2,        // the centre button (kind 4 only), whatever the check box
    mbrRight = 3,         // the right button with the check box clear, or the box dismissed without a button
    mbrLeftChecked = 10,  // the left button with the check box ticked (kinds 3 to 6)
    mbrRightChecked = 30, // the right button with the check box ticked
};

enum class TMsgDlgIcon { None, Information, Error, Warning, Confirm };

// The box's buttons, left to right, then the detail button (its tab order).
enum TMsgDlgButton { mbbLeft = 0, mbbCentre = 1, mbbRight = 2, mbbDetail = 3 };

struct TMsgDlgLook {
    const char* Title = nullptr; // none: the stored title ("标题") stays
    TMsgDlgIcon Icon = TMsgDlgIcon::None;
    // Captions of the left, centre and right buttons; none where the button is hidden.
    std::array<const char*, 3> Captions{};
};

// The sizes the box is laid out with (pixels of the form, without its shadow).
struct TMsgDlgSizes {
    static constexpr int FormWidth = 300; // the width of a box with a short message
    static constexpr int WideRight = 280; // a message reaching past this edge widens the box to fit it
    static constexpr int WrapRight = 480; // a message reaching past this edge wraps, in a box of MaxFormWidth
    static constexpr int MaxFormWidth = 500;
    static constexpr int MessageRightPad = 20;  // room right of a message that widens the box
    static constexpr int MessageBottomPad = 10; // room below the message
    static constexpr int MessageRoom = 80;      // how far down the message panel has room for the message
    static constexpr int ButtonMargin = 16;  // a right-aligned button keeps this distance from the right edge
    static constexpr int ButtonGap = 8;      // between two neighbouring buttons
    static constexpr int DetailHeight = 150; // the detail pane's height when it is open
};

// Title, icon and button captions of a kind.
TMsgDlgLook MsgDlgLook(std::uint8_t Kind);

// The code a button press leaves in the box (FResult): the left and right buttons count the check box, the
// centre button does not; the detail button leaves none (0).
int MsgDlgButtonResult(TMsgDlgButton Button, bool Checked);
// ShowMsgDlg's result: the code of the button that closed the box (kinds 0 to 2 always give mbrLeft), or
// mbrRight when it was dismissed without one (Esc, the close image, the system's close).
int MsgDlgResult(std::uint8_t Kind, bool ClosedByButton, int ButtonResult);

// The text the message label shows: the message and two blanks.
std::string MsgDlgMessageText(const std::string& Message);
// True when the text holds nothing but blanks and control characters (Unicode's, the ideographic blank
// included): such a detail text offers no detail pane, such a caption shows no check box.
bool IsBlankText(const std::string& Text);
// The detail text one line per line, whatever line ends it came with ("\r\n" and "\r" become "\n").
std::string DetailLines(const std::string& Text);
// The text with a break opportunity (U+200B, a zero-width space) between every two printable ASCII
// characters, so that a word longer than a whole line, such as a path or an address, wraps instead of running
// out of the box. Chinese text breaks between its characters anyway.
std::string BreakableAnywhere(const std::string& Text);

// How the box fits a message that is MessageWidth pixels wide on one line, its label's left edge at
// MessageLeft: a box of 300 pixels; wider to fit a message reaching past 280; 500 pixels with the message
// wrapped at 480 - MessageLeft when it reaches past 480.
struct TMessageFit {
    int FormWidth = TMsgDlgSizes::FormWidth;
    bool Wrap = false;
    int WrapWidth = 0; // the label's width when it wraps
    int Lines = 1;     // the lines the message needs at that width (its width divided by it, rounded up)
};
TMessageFit FitMessage(int MessageWidth, int MessageLeft);
// How much the message panel grows for a label whose bottom edge lies at LabelBottom (its top + height).
int MessagePanelGrowth(int LabelBottom);

// Where the buttons go for a kind: Lefts holds the left edge of each (TMsgDlgButton order), -1 where hidden;
// FormWidth is the form's width, grown when the row of buttons would not fit the width given. Widths are the
// buttons' widths in the same order.
struct TButtonRow {
    int FormWidth = 0;
    std::array<int, 4> Lefts{-1, -1, -1, -1};
};
TButtonRow ArrangeButtons(std::uint8_t Kind, bool HasDetail, int FormWidth, const std::array<int, 4>& Widths);

// The form's height: title bar, message panel and button bar, and the detail pane when it is open.
int MsgDlgFormHeight(int TitleHeight, int MessagePanelHeight, int ButtonBarHeight, bool DetailOpen);
// The detail button's caption for a pane open or shut.
const char* DetailButtonCaption(bool DetailOpen);
