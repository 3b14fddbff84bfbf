/*
 * Shows the program's message box: ShowMsgDlg builds a fresh Tfrm_MsgDlg, Prepare fills and sizes
 * it, ShowModal runs it and ResultFor turns the way it closed into the caller's answer. Sizing
 * runs FitMessage, then SetupKind, then SetFormHeight, each through SetAreaSize, which re-lays
 * every panel with AlignControls from the current client size and FMsgPanelHeight. A row button
 * stores its result in FResult and closes with mrButton, while Esc and the close image close with
 * mrDismissed. The look per kind, the fitting and the button row come from free helpers such as
 * MsgDlgLook, FitMessage and ArrangeButtons.
 */
#include "winforms/f_MsgDlgBox.h"

#include "appcore/Texts.h"
#include "platform/win32/WideText.h"
#include "winforms/Layout.h"
#include "winforms/f_MsgDlgLayout.h"
#include "winui/WindowDrag.h"

#include <algorithm>

using namespace winui;
using platform::win32::Widen;

int ShowMsgDlg(std::uint8_t Kind, const std::string& Message, const std::string& Detail, bool CheckState,
               const std::string& CheckCaption) {
    // One window for this call: freed before the call returns, also on an error.
    Tfrm_MsgDlg Form;
    // Prepare must come before ShowModal: the box is sized and centred for this message before it
    // appears.
    Form.Prepare(Kind, Message, Detail, CheckState, CheckCaption);
    return Form.ResultFor(Form.ShowModal());
}

// Always on top, also of the program's own windows, and without a taskbar button.
Tfrm_MsgDlg::Tfrm_MsgDlg()
    : TForm(MsgDlgLayout::Form.Title, MsgDlgLayout::Form.Bounds(), WS_EX_TOPMOST | WS_EX_TOOLWINDOW) {
    namespace L = MsgDlgLayout;
    SetColor(L::Form.Color);

    // The frame picture behind the body, which leaves a one-pixel frame of it around the body.
    img1 = MakeControl<TSkinPanel>(Handle(), L::img1);
    img1->SetPicture(L"msg_frame.png");
    pnl_body = MakeControl<TSkinPanel>(img1->Handle(), L::pnl_body);
    pnl_body->SetColor(L::pnl_body.Color);

    pnl_title = MakeControl<TSkinPanel>(pnl_body->Handle(), L::pnl_title);
    Image1 = MakeControl<TSkinPanel>(pnl_title->Handle(), L::Image1);
    Image1->SetPicture(L"msg_titlebar.png");
    Image1->OnMouseDown = [this](UINT) { Image1MouseDown(); };
    lblSysTitle = MakeControl<TLabel>(Image1->Handle(), L::lblSysTitle, L::lblSysTitle.Caption);
    lblSysTitle->SetTextColor(L::lblSysTitle.Color); // transparent: the title drags the window too
    Image2 = MakeControl<TClickImage>(Image1->Handle(), L::Image2, Widen(KCaptionClose), L"msg_close.png",
                                      L"msg_close_hover.png");
    Image2->SetTabStop(false); // Esc does what it does
    Image2->OnClick = [this] { Image2Click(); };

    pnlMsg = MakeControl<TSkinPanel>(pnl_body->Handle(), L::pnlMsg);
    pnlMsg->SetColor(L::pnlMsg.Color);
    imgInfo = MakeControl<TImage>(pnlMsg->Handle(), L::imgIcon, L"msg_information.png");
    // All four icons share one place; FormCreate hides them and SetupKind shows the one the kind
    // asks for, if any.
    imgError = MakeControl<TImage>(pnlMsg->Handle(), L::imgIcon, L"msg_error.png");
    imgWarn = MakeControl<TImage>(pnlMsg->Handle(), L::imgIcon, L"msg_warning.png");
    imgConfirm = MakeControl<TImage>(pnlMsg->Handle(), L::imgIcon, L"msg_question.png");
    lblMsg = MakeControl<TLabel>(pnlMsg->Handle(), L::lblMsg, L"");
    pnlRemind = MakeControl<TSkinPanel>(pnlMsg->Handle(), L::pnlRemind);
    pnlRemind->SetColor(L::pnlRemind.Color);
    lblRemind = MakeControl<TLabel>(pnlRemind->Handle(), L::lblRemind, L::lblRemind.Caption);
    cbxRemind = MakeControl<TCheckBox>(pnlRemind->Handle(), L::cbxRemind);
    cbxRemind->SetColor(L::cbxRemind.Color);

    pnlDetail = MakeControl<TSkinPanel>(pnl_body->Handle(), L::pnlDetail);
    pnlDetail->SetColor(L::pnlDetail.Color);
    pnlDetail->SetBevel(BDR_RAISEDINNER | BDR_SUNKENOUTER);
    Panel3 = MakeControl<TSkinPanel>(pnlDetail->Handle(), L::Panel3);
    Panel3->SetColor(L::Panel3.Color);
    Panel3->SetText(L::Panel3.Caption);
    Panel3->SetCaptionShown(true);
    Panel3->SetBevel(BDR_SUNKENOUTER);
    moInfo = MakeControl<TMemo>(pnlDetail->Handle(), L::moInfo);

    pnlButton = MakeControl<TSkinPanel>(pnl_body->Handle(), L::pnlButton);
    pnlButton->SetColor(L::pnlButton.Color);
    Image3 = MakeControl<TSkinPanel>(pnlButton->Handle(), L::Image3);
    Image3->SetPicture(L"msg_buttonbar.png");
    sBtnLeft = MakeControl<TModalSpeedButton>(Image3->Handle(), L::sBtnLeft, L"");
    sBtnCenter = MakeControl<TModalSpeedButton>(Image3->Handle(), L::sBtnCenter, L"");
    sBtnRight = MakeControl<TModalSpeedButton>(Image3->Handle(), L::sBtnRight, L"");
    sBtnDetail = MakeControl<TModalSpeedButton>(Image3->Handle(), L::sBtnDetail, L"");
    sBtnLeft->OnClick = [this] { sBtnLeftClick(); };
    sBtnCenter->OnClick = [this] { sBtnCenterClick(); };
    sBtnRight->OnClick = [this] { sBtnRightClick(); };
    sBtnDetail->OnClick = [this] { sBtnDetailClick(); };

    OnKeyPreview = [this](const MSG& Key) { return FormKeyDown(Key); };
    OnShow = [this] { FormShow(); };
    FormCreate();
}

Tfrm_MsgDlg::~Tfrm_MsgDlg() = default;

void Tfrm_MsgDlg::FormCreate() {
    // The stored message panel height is the starting point; FitMessage adds to it for a tall
    // message.
    FMsgPanelHeight = MsgDlgLayout::pnlMsg.Height;
    SetAreaSize(TMsgDlgSizes::FormWidth, Height());
    lblMsg->SetWordWrap(false);
    moInfo->Clear();
    for (TImage* Icon : {imgInfo.get(), imgError.get(), imgWarn.get(), imgConfirm.get()}) {
        Icon->SetVisible(false);
    }
    pnlDetail->SetVisible(false);
    pnlRemind->SetVisible(false);
    cbxRemind->SetChecked(false);
}

void Tfrm_MsgDlg::Prepare(std::uint8_t Kind, const std::string& Message, const std::string& Detail,
                          bool CheckState, const std::string& CheckCaption) {
    FKind = Kind;
    lblMsg->SetText(Widen(MsgDlgMessageText(Message)));

    // A blank detail leaves the memo empty and hides the detail button in SetupKind.
    FHasDetail = !IsBlankText(Detail);
    moInfo->Clear();
    if (FHasDetail) {
        moInfo->SetLines(Widen(DetailLines(Detail)));
    }

    // The check box shows only with a caption; without one it is unchecked, so the buttons report
    // it unchecked.
    if (!IsBlankText(CheckCaption)) {
        pnlRemind->SetVisible(true);
        cbxRemind->SetChecked(CheckState);
        lblRemind->SetText(Widen(CheckCaption));
        lblRemind->AutoSize();
    } else {
        pnlRemind->SetVisible(false);
        cbxRemind->SetChecked(false);
    }

    // The order counts: FitMessage sets the width and FMsgPanelHeight, SetupKind may widen the box
    // further to fit the buttons, SetFormHeight needs FMsgPanelHeight, and centring waits for the
    // final size.
    FitMessage();
    SetupKind();
    SetFormHeight();
    CenterOnScreen();
}

// Only a close by one of the row's buttons counts as a button; Esc and the close image pass false
// along with whatever FResult holds.
int Tfrm_MsgDlg::ResultFor(int ModalResult) const {
    return MsgDlgResult(FKind, ModalResult == mrButton, FResult);
}

void Tfrm_MsgDlg::FitMessage() {
    const RECT Stored = MsgDlgLayout::lblMsg.Bounds();
    lblMsg->SetWordWrap(false);
    // The unwrapped size is measured first; ::FitMessage then decides from that width and the
    // label's left whether to wrap, at which width and how wide the box gets.
    const SIZE Line = lblMsg->TextSize();
    int LabelWidth = static_cast<int>(Line.cx);
    int LabelHeight = static_cast<int>(Line.cy);
    const TMessageFit Fit = ::FitMessage(LabelWidth, Stored.left);
    if (Fit.Wrap) {
        lblMsg->SetWordWrap(true);
        // Whole characters and words rarely fill a line exactly, so the wrapped text may need more lines
        // than its width divided by the wrap width: the label is made tall enough for those as well.
        LabelWidth = Fit.WrapWidth;
        LabelHeight = std::max(LabelHeight * Fit.Lines, static_cast<int>(lblMsg->TextSize(Fit.WrapWidth).cy));
    }
    lblMsg->SetBounds(Stored.left, Stored.top, LabelWidth, LabelHeight);
    // The message panel grows by what MessagePanelGrowth makes of the label's bottom edge, so
    // longer text makes the box taller in SetFormHeight.
    FMsgPanelHeight = MsgDlgLayout::pnlMsg.Height + MessagePanelGrowth(Stored.top + LabelHeight);
    SetAreaSize(Fit.FormWidth, Height());
}

void Tfrm_MsgDlg::SetupKind() {
    const TMsgDlgLook Look = MsgDlgLook(FKind);
    // Index 0 stands for no icon, so Look.Icon picks straight from this list.
    TImage* const Icons[] = {nullptr, imgInfo.get(), imgError.get(), imgWarn.get(), imgConfirm.get()};
    TImage* const Icon = Icons[static_cast<int>(Look.Icon)];

    // Captions and which buttons show.
    const std::array<TModalSpeedButton*, 4> All = Buttons();
    // The three row buttons, from mbbLeft to mbbRight, show only when the look gives them a
    // caption.
    for (int I = mbbLeft; I <= mbbRight; ++I) {
        const char* Caption = Look.Captions[static_cast<std::size_t>(I)];
        All[static_cast<std::size_t>(I)]->SetVisible(Caption != nullptr);
        if (Caption != nullptr) {
            All[static_cast<std::size_t>(I)]->SetCaption(Widen(Caption));
        }
    }
    sBtnDetail->SetVisible(FHasDetail);
    if (FHasDetail) {
        sBtnDetail->SetCaption(Widen(DetailButtonCaption(false)));
    }

    // Buttons from the right, in a box grown to hold them all.
    std::array<int, 4> Widths{};
    for (std::size_t I = 0; I < All.size(); ++I) {
        Widths[I] = All[I]->Width();
    }
    // ArrangeButtons gets the current width and all four button widths; a negative left leaves
    // that button where it is.
    const TButtonRow Row = ArrangeButtons(FKind, FHasDetail, Width(), Widths);
    SetAreaSize(Row.FormWidth, Height());
    for (std::size_t I = 0; I < All.size(); ++I) {
        if (Row.Lefts[I] >= 0) {
            // Only the left changes; each button keeps its stored top and size.
            All[I]->SetBounds(Row.Lefts[I], All[I]->Bounds().top, All[I]->Width(), All[I]->Height());
        }
    }

    // Without an icon the title stays as the layout gives it.
    if (Icon != nullptr) {
        lblSysTitle->SetText(Widen(Look.Title));
        Icon->SetVisible(true);
    }
    lblSysTitle->AutoSize();
    SetText(lblSysTitle->Text()); // the window's title is the box's
}

std::array<TModalSpeedButton*, 4> Tfrm_MsgDlg::Buttons() const {
    return {sBtnLeft.get(), sBtnCenter.get(), sBtnRight.get(), sBtnDetail.get()};
}

void Tfrm_MsgDlg::SetFormHeight() {
    // The width stays; the height comes from MsgDlgFormHeight given the title bar, the message
    // panel, the button bar and whether the detail pane shows.
    SetAreaSize(Width(), MsgDlgFormHeight(MsgDlgLayout::pnl_title.Height, FMsgPanelHeight,
                                          MsgDlgLayout::pnlButton.Height, pnlDetail->Visible()));
}

void Tfrm_MsgDlg::SetAreaSize(int FormWidth, int FormHeight) {
    // Every size change is followed by AlignControls, since every panel's place is computed from
    // the client size.
    SetClientSize(FormWidth, FormHeight);
    AlignControls();
}

void Tfrm_MsgDlg::AlignControls() {
    namespace L = MsgDlgLayout;
    img1->SetBounds(0, 0, Width(), Height());
    pnl_body->SetBounds(1, 1, Width() - 2, Height() - 2);
    const int BodyWidth = pnl_body->Width();
    const int BodyHeight = pnl_body->Height();

    // The title bar on top, the message panel beneath it, the button bar at the bottom, and the detail
    // pane, when it shows, filling what is left between the last two. The close image keeps its distance
    // from the right edge.
    const int TitleHeight = L::pnl_title.Height;
    pnl_title->SetBounds(0, 0, BodyWidth, TitleHeight);
    Image1->SetBounds(0, 0, BodyWidth, TitleHeight);
    // The distance is the stored one: with a stored body 400 wide and the image at 370, a body
    // widened to 500 puts it at 470.
    Image2->SetBounds(BodyWidth - (L::pnl_body.Width - L::Image2.Left), L::Image2.Top, L::Image2.Width,
                      L::Image2.Height);

    pnlMsg->SetBounds(0, TitleHeight, BodyWidth, FMsgPanelHeight);
    // The reminder bar sits at the bottom of the message panel, so it moves down as the panel
    // grows.
    pnlRemind->SetBounds(0, FMsgPanelHeight - L::pnlRemind.Height, BodyWidth, L::pnlRemind.Height);

    const int ButtonHeight = L::pnlButton.Height;
    pnlButton->SetBounds(0, BodyHeight - ButtonHeight, BodyWidth, ButtonHeight);
    Image3->SetBounds(0, 0, BodyWidth, ButtonHeight);

    const int DetailTop = TitleHeight + FMsgPanelHeight;
    // With the detail pane hidden the form's height may leave no room for it; the clamps keep the
    // sizes from going negative.
    const int DetailHeight = std::max(0, BodyHeight - ButtonHeight - DetailTop);
    pnlDetail->SetBounds(0, DetailTop, BodyWidth, DetailHeight);
    const int CaptionHeight = L::Panel3.Height;
    Panel3->SetBounds(1, 1, BodyWidth - 2, CaptionHeight);
    moInfo->SetBounds(1, 1 + CaptionHeight, BodyWidth - 2, std::max(0, DetailHeight - CaptionHeight - 2));
}

void Tfrm_MsgDlg::FormShow() {
    // The first shown button of the row, left to right, takes the focus.
    for (TModalSpeedButton* Button : Buttons()) {
        if (Button->Visible()) {
            ::SetFocus(Button->Handle());
            break;
        }
    }
}

bool Tfrm_MsgDlg::FormKeyDown(const MSG& Key) {
    if (Key.message == WM_KEYDOWN && Key.wParam == VK_ESCAPE) {
        Close(mrDismissed);
        // true keeps Esc from reaching the focused control.
        return true;
    }
    return false; // every other key goes on to the control, untouched
}

void Tfrm_MsgDlg::sBtnLeftClick() {
    // The check box is read before closing, so its state goes into the result together with the
    // button.
    FResult = MsgDlgButtonResult(mbbLeft, cbxRemind->Checked());
    Close(mrButton);
}

void Tfrm_MsgDlg::sBtnCenterClick() {
    FResult = MsgDlgButtonResult(mbbCentre, cbxRemind->Checked());
    Close(mrButton);
}

void Tfrm_MsgDlg::sBtnRightClick() {
    FResult = MsgDlgButtonResult(mbbRight, cbxRemind->Checked());
    Close(mrButton);
}

void Tfrm_MsgDlg::sBtnDetailClick() {
    // The detail button toggles the pane and its caption, and SetFormHeight makes room for the
    // pane or takes it back.
    const bool Open = !pnlDetail->Visible();
    pnlDetail->SetVisible(Open);
    sBtnDetail->SetCaption(Widen(DetailButtonCaption(Open)));
    SetFormHeight();
}

void Tfrm_MsgDlg::Image2Click() {
    Close(mrDismissed);
}

void Tfrm_MsgDlg::Image1MouseDown() {
    // Only a window in its normal state moves with the mouse.
    if (::IsIconic(Handle()) || ::IsZoomed(Handle())) {
        return;
    }
    DragWindow(Image1->Handle(), SysCommandMove);
}
