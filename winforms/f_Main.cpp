/*
 * Builds the main window's controls from the stored layout and wires their handlers straight to
 * TMainWorkflow, which holds the download logic. In the other direction the window serves as the
 * workflow's IMainView: the workflow reads the chosen line and folder through it and has it switch
 * pages, show progress and the install picture, and open message boxes, the failure prompt and the
 * folder picker. FPage records which of the three stacked pages is showing, and FTaskbar mirrors
 * progress and errors on the taskbar button. The workflow exists before any control does, so its
 * start-up runs from FormCreate, after CreateControls.
 */
#include "winforms/f_Main.h"

#include "appcore/ProgressText.h"
#include "appcore/Texts.h"
#include "platform/win32/WideText.h"
#include "public/HttpClientIntf.h"
#include "winforms/Layout.h"
#include "winforms/f_Info.h"
#include "winforms/f_MainLayout.h"
#include "winforms/f_MainSeams.h"
#include "winforms/f_MsgDlgBox.h"
#include "winui/MessageLoop.h"
#include "winui/Shell.h"
#include "winui/WindowDrag.h"

#include <algorithm>

using namespace winui;
using platform::win32::Narrow;
using platform::win32::Widen;

// TForm is built first, so Handle() is a live window for the shell openers and the taskbar;
// FUiLoop is declared before FWorkflow, so it is constructed before the workflow receives it.
Tfrm_Main::Tfrm_Main(TMainEffects Effects)
    : TForm(MainLayout::Form.Title, MainLayout::Form.Bounds()),
      FWorkflow(*this, FUiLoop, WithShellOpeners(std::move(Effects), Handle()), GetHttpClient()),
      FTaskbar(Handle()) {
    SetColor(MainLayout::Form.Color);
    // The order matters: the workflow's FormCreate shows the start page, and ShowPage touches TS1
    // to TS3 and the buttons, which exist only after CreateControls.
    CreateControls();
    FormCreate();
}

Tfrm_Main::~Tfrm_Main() = default;

void Tfrm_Main::CreateControls() {
    namespace L = MainLayout;
    pnlGg = MakeControl<TSkinPanel>(Handle(), L::pnlGg);
    pnlGg->SetColor(L::pnlGg.Color);

    // The page control first, so that Tab starts on the page and the title buttons come last.
    PC = MakeControl<TSkinPanel>(pnlGg->Handle(), L::PC);
    PC->SetColor(L::PC.Color);
    // All three pages take the same layout entry and lie on top of each other; ShowPage makes only
    // the one matching FPage visible.
    TS1 = MakeControl<TSkinPanel>(PC->Handle(), L::Page);
    TS2 = MakeControl<TSkinPanel>(PC->Handle(), L::Page);
    TS3 = MakeControl<TSkinPanel>(PC->Handle(), L::Page);
    for (TSkinPanel* Page : {TS1.get(), TS2.get(), TS3.get()}) {
        Page->SetColor(L::Page.Color);
    }

    // TS1: the download picture and the two lines.
    btnDownloadNow = MakeControl<TClickImage>(TS1->Handle(), L::btnDownloadNow, Widen(KCaptionDownloadNow),
                                              L"download_now.png", L"download_now_hover.png");
    btnDownloadNow->OnClick = [this] { btnDownloadNowClick(); };
    pnlRdbtn = MakeControl<TSkinPanel>(TS1->Handle(), L::pnlRdbtn);
    pnlRdbtn->SetTransparent(true);
    rdbDX = MakeControl<TSkinRadioButton>(pnlRdbtn->Handle(), L::rdbDX, L::rdbDX.Caption, true);
    rdbDX->SetCheckColor(L::rdbDX.Color);
    // Telecom is checked from the start, so CheckedLine reports Telecom for a start page left
    // untouched.
    rdbDX->SetChecked(true);
    RdbLT = MakeControl<TSkinRadioButton>(pnlRdbtn->Handle(), L::RdbLT, L::RdbLT.Caption, false);
    RdbLT->SetCheckColor(L::RdbLT.Color);
    labCustom = MakeControl<TLinkLabel>(TS1->Handle(), L::labCustom, L::labCustom.Caption);
    labCustom->SetTextColor(L::labCustom.Color);
    labCustom->OnClick = [this] { labCustomClick(); };
    imgGray = MakeControl<TImage>(TS1->Handle(), L::imgGray, L"gray_arrow.png");

    // TS2: the save folder and its own download picture.
    labDirInfo = MakeControl<TLabel>(TS2->Handle(), L::labDirInfo, L::labDirInfo.Caption);
    labDirInfo->SetTextColor(L::labDirInfo.Color);
    edtDir = MakeControl<TSkinEdit>(TS2->Handle(), L::edtDir);
    // Read-only: the folder changes through the Browse picture and the workflow's ShowFolderText,
    // not by typing.
    edtDir->SetReadOnly(true);
    edtDir->SetTextColor(L::edtDir.Color);
    edtDir->OnExit = [this] { edtDirExit(); };
    btnDir = MakeControl<TClickImage>(TS2->Handle(), L::btnDir, Widen(KCaptionBrowse), L"folder.png",
                                      L"folder_hover.png");
    btnDir->OnClick = [this] { btnDirClick(); };
    btnDownload = MakeControl<TClickImage>(TS2->Handle(), L::btnDownload, Widen(KCaptionDownload),
                                           L"download.png", L"download_hover.png");
    btnDownload->OnClick = [this] { btnDownloadClick(); };
    labBack = MakeControl<TLinkLabel>(TS2->Handle(), L::labBack, L::labBack.Caption);
    labBack->SetTextColor(L::labBack.Color);
    labBack->OnClick = [this] { labBackClick(); };

    // TS3: the progress text, the bar with the speed line under it, and the Install picture.
    labProcess = MakeControl<TLabel>(TS3->Handle(), L::labProcess, L::labProcess.Caption);
    labProcess->SetTextColor(L::labProcess.Color);
    Panel1 = MakeControl<TSkinPanel>(TS3->Handle(), L::Panel1);
    Panel1->SetColor(L::Panel1.Color);
    imgProcessOuter = MakeControl<TProgressPanel>(Panel1->Handle(), L::imgProcessOuter, L"progress_track.png",
                                                  L"progress_fill.png");
    imgProcessOuter->SetText(Widen(KCaptionProgress));
    labSpeed = MakeControl<TLabel>(Panel1->Handle(), L::labSpeed, L"");
    labSpeed->SetTextColor(L::labSpeed.Color);
    btnInstall = MakeControl<TClickImage>(TS3->Handle(), L::btnInstall, Widen(KCaptionInstall),
                                          L"install.png", L"install_hover.png");
    btnInstall->OnClick = [this] { btnInstallClick(); };

    // The banner, which drags the window, with the title buttons right-aligned on it.
    imgTop = MakeControl<TSkinPanel>(pnlGg->Handle(), L::imgTop);
    imgTop->SetPicture(L"banner.png");
    imgTop->SetText(Widen(KCaptionBanner));
    imgTop->OnMouseDown = [this](UINT) { imgTopMouseDown(); };
    pnlMinClose = MakeControl<TSkinPanel>(imgTop->Handle(), L::pnlMinClose);
    pnlMinClose->SetTransparent(true);
    btnSmall = MakeControl<TPNGImageButtonEx>(pnlMinClose->Handle(), L::btnSmall, Widen(KCaptionMinimise));
    btnSmall->SetPngImg(L"min_normal.png");
    btnSmall->SetPngOver(L"min_hover.png");
    btnSmall->SetHandCursor(true);
    btnSmall->OnClick = [this] { btnSmallClick(); };
    btnClose = MakeControl<TPNGImageButtonEx>(pnlMinClose->Handle(), L::btnClose, Widen(KCaptionClose));
    btnClose->SetPngImg(L"close_normal.png");
    btnClose->SetPngOver(L"close_hover.png");
    btnClose->SetHandCursor(true);
    btnClose->OnClick = [this] { btnCloseClick(); };

    OnShow = [this] { FormShow(); };
}

void Tfrm_Main::FormCreate() {
    FWorkflow.FormCreate(); // ResetState and the start page; the pages' tabs are the program's own
}

void Tfrm_Main::FormShow() {
    if (::IsIconic(Handle())) {
        return;
    }
    // Enter or Space on a window just opened starts the download, its main action.
    if (FPage == TMainPage::Start && !FWorkflow.IsDownloading()) {
        ::SetFocus(btnDownloadNow->Handle());
    }
    FWorkflow.FormShow();
}

LRESULT Tfrm_Main::WindowProc(UINT Message, WPARAM wParam, LPARAM lParam) {
    if (Message == WM_CLOSE) {
        // The system's close (Alt+F4) is the close button: during a download it asks the transfer to stop,
        // otherwise it ends the program.
        btnCloseClick();
        // Returning 0 keeps WM_CLOSE from the base window procedure, so closing is left to the
        // workflow's close handling.
        return 0;
    }
    return TForm::WindowProc(Message, wParam, lParam);
}

void Tfrm_Main::btnSmallClick() {
    ::ShowWindow(Handle(), SW_MINIMIZE);
}

void Tfrm_Main::btnCloseClick() {
    FWorkflow.btnCloseClick();
}

void Tfrm_Main::imgTopMouseDown() {
    DragWindow(imgTop->Handle()); // any mouse button
}

// The download pictures on the start page and on the folder page both start the same download.
void Tfrm_Main::btnDownloadNowClick() {
    FWorkflow.StartDownload();
}

void Tfrm_Main::btnDownloadClick() {
    FWorkflow.StartDownload();
}

// Only switches the page; entering the folder page from another page runs TS2Show through
// ShowPage.
void Tfrm_Main::labCustomClick() {
    ShowPage(TMainPage::Folder);
}

void Tfrm_Main::labBackClick() {
    ShowPage(TMainPage::Start);
}

void Tfrm_Main::TS2Show() {
    FWorkflow.TS2Show();
}

void Tfrm_Main::btnDirClick() {
    FWorkflow.btnDirClick();
}

void Tfrm_Main::edtDirExit() {
    FWorkflow.edtDirExit();
}

void Tfrm_Main::btnInstallClick() {
    FWorkflow.btnInstallClick();
}

// The focus moves only when it is outside this window, on nothing, or on a hidden control such as
// a button on the page just hidden; if Control itself is hidden, as btnInstall is before
// ShowInstall, the window takes the focus instead.
void Tfrm_Main::KeepFocusReachable(const TControl& Control) {
    if (!::IsWindowVisible(Handle())) {
        return; // the show handler gives the focus
    }
    const HWND Focus = ::GetFocus();
    if (Focus == nullptr || !::IsChild(Handle(), Focus) || !::IsWindowVisible(Focus)) {
        ::SetFocus(Control.Visible() ? Control.Handle() : Handle());
    }
}

// ---- IMainView

TMainPage Tfrm_Main::ActivePage() const {
    return FPage;
}

// rdbDX is asked first, so Telecom wins if both report checked; None comes back only when neither
// is.
TDownloadLine Tfrm_Main::CheckedLine() const {
    return rdbDX->Checked()   ? TDownloadLine::Telecom
           : RdbLT->Checked() ? TDownloadLine::Unicom
                              : TDownloadLine::None;
}

std::string Tfrm_Main::FolderText() const {
    return Narrow(edtDir->Text());
}

void Tfrm_Main::ShowPage(TMainPage Page) {
    // Previous is taken before FPage changes so that TS2Show runs only on entering the folder
    // page, not when it is shown again.
    const TMainPage Previous = FPage;
    FPage = Page;
    TS1->SetVisible(Page == TMainPage::Start);
    TS2->SetVisible(Page == TMainPage::Folder);
    TS3->SetVisible(Page == TMainPage::Progress);
    switch (Page) {
    case TMainPage::Start:
        // The start page shows no progress, so the taskbar button drops any left from an earlier
        // download.
        FTaskbar.Clear();
        KeepFocusReachable(*btnDownloadNow);
        break;
    case TMainPage::Folder:
        if (Previous != TMainPage::Folder) {
            TS2Show();
        }
        KeepFocusReachable(*btnDownload);
        break;
    case TMainPage::Progress:
        KeepFocusReachable(*btnInstall);
        break;
    }
}

void Tfrm_Main::ShowFolderText(const std::string& Folder) {
    edtDir->SetText(Widen(Folder));
}

void Tfrm_Main::ShowProgress(std::int64_t Percent, const std::string& Text) {
    labProcess->SetText(Widen(Text));
    // The fill is drawn within the track: a position past the total fills it (the text says how far).
    const int Shown = static_cast<int>(std::clamp<std::int64_t>(Percent, -1, 1000));
    imgProcessOuter->SetPercent(Shown);
    // The taskbar takes only 0 to 100: Percent 250 shows 250 in the panel and 100 on the taskbar,
    // and -7 shows -1 and 0. Clamping before the cast also keeps a huge 64-bit value from wrapping
    // in int.
    FTaskbar.SetProgress(std::clamp(Shown, 0, 100), 100);
}

void Tfrm_Main::ShowSpeedLine(const std::string& Line) {
    labSpeed->SetText(Widen(Line));
}

// The install picture appears, the taskbar progress goes, and a minimised window flashes to call
// the user back.
void Tfrm_Main::ShowInstall() {
    btnInstall->SetVisible(true);
    FTaskbar.Clear();
    FlashIfMinimised(Handle());
    KeepFocusReachable(*btnInstall);
}

void Tfrm_Main::PumpMessages() {
    PumpPendingMessages();
}

int Tfrm_Main::ShowMsgDlg(TMsgDlgKind Kind, const std::string& Message) {
    // The leading :: calls the free ShowMsgDlg of f_MsgDlgBox, not this member, which would
    // recurse.
    return ::ShowMsgDlg(Kind, Message);
}

TFailPromptAnswer Tfrm_Main::ShowFailPrompt() {
    // The error state stays on the taskbar while the prompt is open and is cleared whatever the
    // answer.
    FTaskbar.SetError();
    FlashIfMinimised(Handle());
    const TFailPromptAnswer Answer = ::ShowFailPrompt();
    FTaskbar.Clear();
    return Answer;
}

std::string Tfrm_Main::PickFolder(const std::string& Title) {
    const std::optional<std::wstring> Folder = winui::PickFolder(Handle(), Widen(Title));
    if (!Folder || Folder->empty()) {
        return std::string();
    }
    // The folder with its trailing delimiter, as Windows writes it.
    return Narrow(Folder->back() == L'\\' ? *Folder : *Folder + L'\\');
}
