// The program's main window on Windows: the banner, the choice of line and folder, the progress page. A
// view of the workflow (appcore/MainWorkflow.h): it draws, maps its controls' handlers to the workflow and
// answers the workflow's questions with the program's message box, the failure prompt and the shell's folder
// picker. Its layout: winforms/f_MainLayout.h. The taskbar button shows the download's progress and flashes
// when a download ends while the window is minimised.
#pragma once

#include "appcore/MainView.h"
#include "appcore/MainWorkflow.h"
#include "winforms/f_UiLoop.h"
#include "winui/ClickImage.h"
#include "winui/Form.h"
#include "winui/Image.h"
#include "winui/Label.h"
#include "winui/LinkLabel.h"
#include "winui/PNGImageButton.h"
#include "winui/ProgressPanel.h"
#include "winui/RadioButton.h"
#include "winui/SkinEdit.h"
#include "winui/SkinPanel.h"
#include "winui/Taskbar.h"

#include <cstdint>
#include <memory>
#include <string>

class Tfrm_Main : public winui::TForm, private IMainView {
public:
    // Effects without the shell's openers get them, owned by this window.
    explicit Tfrm_Main(TMainEffects Effects);
    ~Tfrm_Main() override;

    // The workflow's operations, by the names the window has always had.
    void StartDownload() { FWorkflow.StartDownload(); }
    void ResetState() { FWorkflow.ResetState(); }
    bool IsOnline() const { return FWorkflow.IsOnline(); }
    void KillProcess() { FWorkflow.KillProcess(); }

    // Handlers of the stored layout's controls.
    void FormCreate();
    void FormShow();
    void btnSmallClick();
    void btnCloseClick();
    void imgTopMouseDown();
    void btnDownloadNowClick();
    void btnDownloadClick();
    void labCustomClick();
    void labBackClick();
    void TS2Show();
    void btnDirClick();
    void edtDirExit();
    void btnInstallClick();

    const TMainWorkflow& Workflow() const { return FWorkflow; }

protected:
    LRESULT WindowProc(UINT Message, WPARAM wParam, LPARAM lParam) override;

private:
    // IMainView
    TMainPage ActivePage() const override;
    TDownloadLine CheckedLine() const override;
    std::string FolderText() const override;
    void ShowPage(TMainPage Page) override;
    void ShowFolderText(const std::string& Folder) override;
    void ShowProgress(std::int64_t Percent, const std::string& Text) override;
    void ShowSpeedLine(const std::string& Line) override;
    void ShowInstall() override;
    void PumpMessages() override;
    int ShowMsgDlg(TMsgDlgKind Kind, const std::string& Message) override;
    TFailPromptAnswer ShowFailPrompt() override;
    std::string PickFolder(const std::string& Title) override;

    void CreateControls();
    // The focus to Control when it lies nowhere the user can reach (on a page just hidden).
    void KeepFocusReachable(const winui::TControl& Control);

    std::unique_ptr<winui::TSkinPanel> pnlGg, imgTop, pnlMinClose, PC, TS1, TS2, TS3, pnlRdbtn, Panel1;
    std::unique_ptr<winui::TPNGImageButtonEx> btnSmall, btnClose;
    std::unique_ptr<winui::TClickImage> btnDownloadNow, btnDir, btnDownload, btnInstall;
    std::unique_ptr<winui::TSkinRadioButton> rdbDX, RdbLT;
    std::unique_ptr<winui::TLinkLabel> labCustom, labBack;
    std::unique_ptr<winui::TImage> imgGray;
    std::unique_ptr<winui::TLabel> labDirInfo, labProcess, labSpeed;
    std::unique_ptr<winui::TSkinEdit> edtDir;
    std::unique_ptr<winui::TProgressPanel> imgProcessOuter; // the track and, drawn in it, imgProcessInner

    TMainPage FPage = TMainPage::Start;
    TWin32UiLoop FUiLoop;
    TMainWorkflow FWorkflow;
    winui::TTaskbarProgress FTaskbar;
};
