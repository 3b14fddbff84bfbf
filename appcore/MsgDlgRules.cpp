#include "appcore/MsgDlgRules.h"

#include "appcore/Texts.h"

#include <algorithm>

namespace {

// The code point of the UTF-8 sequence at Text[At], and how many bytes it takes; a byte that starts no
// valid sequence counts as one character of its own (U+FFFD).
char32_t DecodeAt(const std::string& Text, std::size_t At, std::size_t& Length) {
    const auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Text[I]); };
    const unsigned char Lead = Byte(At);
    Length = 1;
    if (Lead < 0x80) {
        return Lead;
    }
    const std::size_t Count = Lead >= 0xF0 ? 4 : Lead >= 0xE0 ? 3 : Lead >= 0xC0 ? 2 : 0;
    if (Count == 0 || At + Count > Text.size()) {
        return 0xFFFD;
    }
    char32_t Code = Lead & (0x7F >> Count);
    for (std::size_t I = 1; I < Count; ++I) {
        if ((Byte(At + I) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        Code = (Code << 6) | (Byte(At + I) & 0x3F);
    }
    Length = Count;
    return Code;
}

// Blanks and control characters: everything up to the blank, the C1 controls, and Unicode's spaces and
// line and paragraph separators.
bool IsBlankCode(char32_t C) {
    return C <= 0x20 || (C >= 0x7F && C <= 0xA0) || C == 0x1680 || (C >= 0x2000 && C <= 0x200A) ||
           C == 0x2028 || C == 0x2029 || C == 0x202F || C == 0x205F || C == 0x3000;
}

bool IsPrintableAscii(char C) {
    return C > 0x20 && C < 0x7F;
}

} // namespace

TMsgDlgLook MsgDlgLook(std::uint8_t Kind) {
    TMsgDlgLook Look;
    switch (Kind) {
    case mbkInformation:
        Look = {KTextTitleInformation, TMsgDlgIcon::Information, {KTextCaptionOk, nullptr, nullptr}};
        break;
    case mbkError:
        Look = {KTextTitleError, TMsgDlgIcon::Error, {KTextCaptionOk, nullptr, nullptr}};
        break;
    case mbkWarning:
        Look = {KTextTitleWarning, TMsgDlgIcon::Warning, {KTextCaptionOk, nullptr, nullptr}};
        break;
    case mbkOkCancel:
        Look = {KTextTitleConfirm, TMsgDlgIcon::Confirm, {KTextCaptionOk, nullptr, KTextCaptionCancel}};
        break;
    case mbkYesNoCancel:
        Look = {
            KTextTitleConfirm, TMsgDlgIcon::Confirm, {KTextCaptionYes, KTextCaptionNo, KTextCaptionCancel}};
        break;
    case mbkYesNo:
    case mbkYesNo2:
        Look = {KTextTitleConfirm, TMsgDlgIcon::Confirm, {KTextCaptionYes, nullptr, KTextCaptionNo}};
        break;
    default:
        break; // no icon, no button, and the stored title
    }
    return Look;
}

int MsgDlgButtonResult(TMsgDlgButton Button, bool Checked) {
    switch (Button) {
    case mbbLeft:
        return Checked ? mbrLeftChecked : mbrLeft;
    case mbbCentre:
        return mbrCentre;
    case mbbRight:
        return Checked ? mbrRightChecked : mbrRight;
    default:
        return 0;
    }
}

int MsgDlgResult(std::uint8_t Kind, bool ClosedByButton, int ButtonResult) {
    if (!ClosedByButton) {
        return mbrRight;
    }
    return Kind <= mbkWarning ? mbrLeft : ButtonResult;
}

std::string MsgDlgMessageText(const std::string& Message) {
    return Message + "  ";
}

bool IsBlankText(const std::string& Text) {
    for (std::size_t At = 0; At < Text.size();) {
        std::size_t Length = 1;
        if (!IsBlankCode(DecodeAt(Text, At, Length))) {
            return false;
        }
        At += Length;
    }
    return true;
}

std::string DetailLines(const std::string& Text) {
    std::string Lines;
    Lines.reserve(Text.size());
    for (std::size_t At = 0; At < Text.size(); ++At) {
        if (Text[At] != '\r') {
            Lines += Text[At];
        } else if (At + 1 >= Text.size() || Text[At + 1] != '\n') {
            Lines += '\n'; // a lone CR; a CR before an LF goes, the LF stays
        }
    }
    return Lines;
}

std::string BreakableAnywhere(const std::string& Text) {
    static const std::string ZeroWidthSpace = "\xE2\x80\x8B";
    std::string Result;
    Result.reserve(Text.size() * 2);
    for (std::size_t At = 0; At < Text.size(); ++At) {
        Result += Text[At];
        if (At + 1 < Text.size() && IsPrintableAscii(Text[At]) && IsPrintableAscii(Text[At + 1])) {
            Result += ZeroWidthSpace;
        }
    }
    return Result;
}

TMessageFit FitMessage(int MessageWidth, int MessageLeft) {
    TMessageFit Fit;
    const int WrapWidth = TMsgDlgSizes::WrapRight - MessageLeft;
    if (MessageWidth > WrapWidth) {
        Fit.FormWidth = TMsgDlgSizes::MaxFormWidth;
        Fit.Wrap = true;
        Fit.WrapWidth = WrapWidth;
        Fit.Lines = (MessageWidth + WrapWidth - 1) / WrapWidth;
    } else if (MessageWidth > TMsgDlgSizes::WideRight - MessageLeft) {
        Fit.FormWidth = MessageLeft + MessageWidth + TMsgDlgSizes::MessageRightPad;
    }
    return Fit;
}

int MessagePanelGrowth(int LabelBottom) {
    return std::max(0, LabelBottom + TMsgDlgSizes::MessageBottomPad - TMsgDlgSizes::MessageRoom);
}

TButtonRow ArrangeButtons(std::uint8_t Kind, bool HasDetail, int FormWidth,
                          const std::array<int, 4>& Widths) {
    const TMsgDlgLook Look = MsgDlgLook(Kind);
    std::array<bool, 4> Shown{Look.Captions[mbbLeft] != nullptr, Look.Captions[mbbCentre] != nullptr,
                              Look.Captions[mbbRight] != nullptr, HasDetail};

    // A row of buttons wider than the box would run off its left edge: the box grows to hold it.
    int Count = 0;
    int Sum = 0;
    for (std::size_t I = 0; I < Shown.size(); ++I) {
        if (Shown[I]) {
            ++Count;
            Sum += Widths[I];
        }
    }
    TButtonRow Row;
    Row.FormWidth = FormWidth;
    if (Count > 0) {
        Row.FormWidth =
            std::max(FormWidth, TMsgDlgSizes::ButtonMargin * 2 + Sum + TMsgDlgSizes::ButtonGap * (Count - 1));
    }

    // From the right: the rightmost button 16 pixels from the right edge, 8 pixels between two. The detail
    // button stands left of the left button, wherever that is.
    int Edge = Row.FormWidth - TMsgDlgSizes::ButtonMargin + TMsgDlgSizes::ButtonGap;
    for (const TMsgDlgButton Button : {mbbRight, mbbCentre, mbbLeft, mbbDetail}) {
        if (Shown[Button]) {
            Edge -= TMsgDlgSizes::ButtonGap + Widths[Button];
            Row.Lefts[Button] = Edge;
        }
    }
    return Row;
}

int MsgDlgFormHeight(int TitleHeight, int MessagePanelHeight, int ButtonBarHeight, bool DetailOpen) {
    return TitleHeight + MessagePanelHeight + ButtonBarHeight + (DetailOpen ? TMsgDlgSizes::DetailHeight : 0);
}

const char* DetailButtonCaption(bool DetailOpen) {
    return DetailOpen ? KTextHideDetail : KTextShowDetail;
}
