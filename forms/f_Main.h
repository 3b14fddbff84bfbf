// The program's main window: the banner, the choice of line and folder, the progress page. A view of the
// workflow (appcore/MainWorkflow.h): it draws, maps its controls' handlers to the workflow, and answers the
// workflow's questions with the program's message box, the failure prompt and the folder dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <QString>
#include <QWidget>

#include "appcore/MainView.h"
#include "appcore/MainWorkflow.h"
#include "forms/f_UiLoop.h"

class QCloseEvent;
class QMouseEvent;
class QShowEvent;
class TFormShadow;

namespace Ui {
class Tfrm_Main;
}

// The browse-for-folder dialog: the chosen folder, or an empty text when the user cancelled.
using TFolderPicker = std::function<QString(QWidget* Owner, const QString& Title)>;

class Tfrm_Main : public QWidget, private IMainView {
    Q_OBJECT

public:
    // PickFolder: the folder dialog; none means Qt's own.
    explicit Tfrm_Main(TMainEffects Effects, TFolderPicker PickFolder = nullptr, QWidget* Parent = nullptr);
    ~Tfrm_Main() override;

    // The workflow's operations, by the names the window has always had.
    void StartDownload() { FWorkflow.StartDownload(); }
    void DownloadProgress(const THttpDownloadInfo& Info, bool& Stop) {
        FWorkflow.DownloadProgress(Info, Stop);
    }
    void SetProgressPosition(std::int32_t Value) { FWorkflow.SetProgressPosition(Value); }
    void SetProgressTotal(std::int32_t Value) { FWorkflow.SetProgressTotal(Value); }
    void ResetState() { FWorkflow.ResetState(); }
    bool IsOnline() const { return FWorkflow.IsOnline(); }
    void KillProcess() { FWorkflow.KillProcess(); }

    // Handlers of the stored layout's controls. Public, so that the hidden controls' behaviour can be driven.
    void FormCreate();
    void FormShow();
    void btnSmallClick();
    void btnCloseClick();
    void imgTopMouseDown(QMouseEvent* Event);
    void btnDownloadNowClick();
    void btnDownloadClick();
    void labCustomClick();
    void labBackClick();
    void TS2Show();
    void btnDirClick();
    void edtDirExit();
    void btnInstallClick();

    // What the window holds, for those who look at it from outside.
    const TMainWorkflow& Workflow() const { return FWorkflow; }
    bool IsDownloading() const { return FWorkflow.IsDownloading(); }
    bool CancelRequested() const { return FWorkflow.CancelRequested(); }
    bool Succeeded() const { return FWorkflow.Succeeded(); }
    bool Failed() const { return FWorkflow.Failed(); }
    QString SaveDir() const { return QString::fromStdString(FWorkflow.SaveDir()); }
    QString FileName() const { return QString::fromStdString(FWorkflow.FileName()); }
    std::int32_t Position() const { return FWorkflow.Position(); }
    std::int32_t Total() const { return FWorkflow.Total(); }
    TFormShadow* Shadow() const { return FShadow; }

protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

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

    void LoadPictures();
    void DescribeControls();

    std::unique_ptr<Ui::Tfrm_Main> ui;
    TFolderPicker FPickFolder;
    TQtUiLoop FUiLoop;
    TMainWorkflow FWorkflow;
    TFormShadow* FShadow = nullptr;
    bool FShownOnce = false;
};
