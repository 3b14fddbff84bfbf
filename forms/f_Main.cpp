/*
 * Builds the main window from the stored layout as a frameless window, loads its pictures for the
 * pixel density, and names its picture controls for the keyboard and screen readers. Every control
 * handler forwards to TMainWorkflow, which calls back through the IMainView methods at the end to
 * read the page, line and folder and to draw pages, progress, message boxes and the folder dialog.
 * FormCreate sets up the shadow frame before the window is moved, and FormShow runs on each show
 * that is not minimised.
 */
#include "forms/f_Main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QImage>
#include <QMouseEvent>
#include <QShowEvent>

#include <algorithm>
#include <string>

#include "appcore/ProgressText.h"
#include "appcore/Texts.h"
#include "chrome/Pictures.h"
#include "chrome/ProgressPanel.h"
#include "chrome/WindowDrag.h"
#include "chrome/f_ShadowFrame.h"
#include "forms/f_Info.h"
#include "forms/f_MsgDlgBox.h"
#include "public/HttpClientIntf.h"
#include "ui_f_Main.h"

namespace {

// The caption constants are UTF-8 bytes, so they are decoded as UTF-8 rather than Latin-1.
QString Caption(const char* Text) {
    return QString::fromUtf8(Text);
}

} // namespace

// FUiLoop is declared before FWorkflow, so it is already constructed when the workflow receives a
// reference to it here; the window itself is passed as the workflow's IMainView.
Tfrm_Main::Tfrm_Main(TMainEffects Effects, TFolderPicker PickFolder, QWidget* Parent)
    : QWidget(Parent), ui(std::make_unique<Ui::Tfrm_Main>()), FPickFolder(std::move(PickFolder)),
      FWorkflow(*this, FUiLoop, std::move(Effects), GetHttpClient()) {
    ui->setupUi(this);
    setWindowFlag(Qt::FramelessWindowHint, true);
    // The callback reads devicePixelRatioF when it runs, so each load matches the window's density
    // at that moment.
    LoadPicturesForDensity(this, [this] { LoadPictures(); });
    DescribeControls();

    connect(ui->btnSmall, &TPNGImageButtonEx::OnClick, this, &Tfrm_Main::btnSmallClick);
    connect(ui->btnClose, &TPNGImageButtonEx::OnClick, this, &Tfrm_Main::btnCloseClick);
    connect(ui->imgTop, &TClickImage::OnMouseDown, this, &Tfrm_Main::imgTopMouseDown);
    connect(ui->btnDownloadNow, &TClickImage::OnClick, this, &Tfrm_Main::btnDownloadNowClick);
    connect(ui->btnDownload, &TClickImage::OnClick, this, &Tfrm_Main::btnDownloadClick);
    connect(ui->labCustom, &TClickImage::OnClick, this, &Tfrm_Main::labCustomClick);
    connect(ui->labBack, &TClickImage::OnClick, this, &Tfrm_Main::labBackClick);
    connect(ui->btnDir, &TClickImage::OnClick, this, &Tfrm_Main::btnDirClick);
    connect(ui->btnInstall, &TClickImage::OnClick, this, &Tfrm_Main::btnInstallClick);
    // Fires on every page change, whether from labCustomClick or from the workflow's ShowPage, so
    // the workflow hears of the folder page each time it is entered.
    connect(ui->PC, &QStackedWidget::currentChanged, this, [this](int Index) {
        if (ui->PC->widget(Index) == ui->TS2) {
            TS2Show();
        }
    });
    // The filter turns the edit's focus-out into edtDirExit, so the workflow sees the typed folder
    // when the user leaves the field.
    ui->edtDir->installEventFilter(this);

    // FShadow is null until FormCreate runs, so the move must come after it.
    FormCreate();
    // The stored screen position of the form; a Wayland compositor takes it as a wish at most.
    FShadow->MoveForm(QPoint(428, 161));
}

Tfrm_Main::~Tfrm_Main() = default;

void Tfrm_Main::LoadPictures() {
    const qreal ratio = devicePixelRatioF();
    // For example, "banner" loads banner.png at the current ratio.
    const auto Picture = [ratio](const char* Name) {
        return LoadPicture(QLatin1String(Name) + QStringLiteral(".png"), ratio);
    };
    ui->imgTop->SetPictures(Picture("banner"));
    ui->btnSmall->SetPngImg(Picture("min_normal"));
    ui->btnSmall->SetPngOver(Picture("min_hover"));
    ui->btnClose->SetPngImg(Picture("close_normal"));
    ui->btnClose->SetPngOver(Picture("close_hover"));
    ui->btnDownloadNow->SetPictures(Picture("download_now"), Picture("download_now_hover"));
    ui->imgGray->setPixmap(QPixmap::fromImage(Picture("gray_arrow")));
    ui->btnDir->SetPictures(Picture("folder"), Picture("folder_hover"));
    ui->btnDownload->SetPictures(Picture("download"), Picture("download_hover"));
    ui->imgProcessOuter->SetPictures(Picture("progress_track"));
    ui->imgProcessOuter->SetStretch(true);
    ui->imgProcessInner->SetPictures(Picture("progress_fill"));
    // The inner fill is not stretched; ShowProgress resizes it to the share of the track's width.
    ui->imgProcessInner->SetStretch(false);
    ui->btnInstall->SetPictures(Picture("install"), Picture("install_hover"));
}

void Tfrm_Main::DescribeControls() {
    // What the keyboard reaches and a screen reader names: each picture button by its caption.
    ui->btnDownloadNow->SetPressable(Caption(KCaptionDownloadNow));
    ui->btnDownload->SetPressable(Caption(KCaptionDownload));
    ui->btnDir->SetPressable(Caption(KCaptionBrowse));
    ui->btnInstall->SetPressable(Caption(KCaptionInstall));
    ui->labCustom->SetPressable(Caption(KCaptionCustom));
    ui->labCustom->SetFocusMarkColor(QColor(141, 141, 141));
    ui->labBack->SetPressable(Caption(KCaptionBack));
    ui->labBack->SetFocusMarkColor(QColor(72, 124, 181));
    ui->btnSmall->setAccessibleName(Caption(KCaptionMinimise));
    ui->btnClose->setAccessibleName(Caption(KCaptionClose));
    ui->imgTop->setAccessibleName(Caption(KCaptionBanner));
    ui->Panel1->setAccessibleName(Caption(KCaptionProgress));
    ui->labSpeed->clear();
}

void Tfrm_Main::FormCreate() {
    FShadow = new TFormShadow(this);
    FShadow->SetForm(this);
    FWorkflow.FormCreate();
}

void Tfrm_Main::FormShow() {
    FShadow->SetShadowVisible(true);
    if (!FShownOnce) {
        FShownOnce = true;
        // Enter or Space on a window just opened starts the download (the window's main action), never the
        // minimise button that comes first in the widget tree.
        ui->btnDownloadNow->setFocus(Qt::OtherFocusReason);
    }
    FWorkflow.FormShow();
}

void Tfrm_Main::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // A show while minimised skips FormShow, so neither the shadow nor the first-show focus is set
    // until the window is shown normally.
    if (!isMinimized()) {
        FormShow();
    }
}

void Tfrm_Main::closeEvent(QCloseEvent* Event) {
    // A close request of the window manager (Alt+F4) is the close button: during a download it asks the
    // transfer to stop, otherwise it ends the program.
    Event->ignore();
    btnCloseClick();
}

bool Tfrm_Main::eventFilter(QObject* Watched, QEvent* Event) {
    // The event is passed on to the base filter, so the edit still handles its own focus-out.
    if (Watched == ui->edtDir && Event->type() == QEvent::FocusOut) {
        edtDirExit();
    }
    return QWidget::eventFilter(Watched, Event);
}

void Tfrm_Main::btnSmallClick() {
    showMinimized();
}

void Tfrm_Main::btnCloseClick() {
    FWorkflow.btnCloseClick();
}

void Tfrm_Main::imgTopMouseDown(QMouseEvent* Event) {
    DragWindow(this, Event);
}

// Both download buttons start the same download.
void Tfrm_Main::btnDownloadNowClick() {
    FWorkflow.StartDownload();
}

void Tfrm_Main::btnDownloadClick() {
    FWorkflow.StartDownload();
}

void Tfrm_Main::labCustomClick() {
    ui->PC->setCurrentWidget(ui->TS2);
}

void Tfrm_Main::labBackClick() {
    ui->PC->setCurrentWidget(ui->TS1);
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

// ---- IMainView

TMainPage Tfrm_Main::ActivePage() const {
    const QWidget* page = ui->PC->currentWidget();
    // Any page other than TS2 or TS3, TS1 included, counts as the start page.
    return page == ui->TS2 ? TMainPage::Folder : page == ui->TS3 ? TMainPage::Progress : TMainPage::Start;
}

TDownloadLine Tfrm_Main::CheckedLine() const {
    // If both radio buttons were checked, rdbDX would win; with neither checked the result is
    // None.
    return ui->rdbDX->isChecked()   ? TDownloadLine::Telecom
           : ui->RdbLT->isChecked() ? TDownloadLine::Unicom
                                    : TDownloadLine::None;
}

std::string Tfrm_Main::FolderText() const {
    return ui->edtDir->text().toStdString();
}

void Tfrm_Main::ShowPage(TMainPage Page) {
    ui->PC->setCurrentWidget(Page == TMainPage::Folder     ? ui->TS2
                             : Page == TMainPage::Progress ? ui->TS3
                                                           : ui->TS1);
}

void Tfrm_Main::ShowFolderText(const std::string& Folder) {
    ui->edtDir->setText(QString::fromStdString(Folder));
}

void Tfrm_Main::ShowProgress(std::int64_t Percent, const std::string& Text) {
    ui->labProcess->setText(QString::fromStdString(Text));
    // No upper clamp but the widget's own limit: a position past the total draws a fill wider than the track.
    const std::int64_t width = ProgressFillWidth(Percent, ui->imgProcessOuter->width());
    // The 64-bit width is capped before it is narrowed, so a huge value cannot wrap the int.
    ui->imgProcessInner->resize(static_cast<int>(std::min<std::int64_t>(width, QWIDGETSIZE_MAX)),
                                ui->imgProcessInner->height());
    // The panel gets the value clamped to 0..1000: 1200 becomes 1000 and -5 becomes 0.
    ui->Panel1->SetValue(static_cast<int>(std::clamp<std::int64_t>(Percent, 0, 1000)));
}

void Tfrm_Main::ShowSpeedLine(const std::string& Line) {
    ui->labSpeed->setText(QString::fromStdString(Line));
}

void Tfrm_Main::ShowInstall() {
    ui->btnInstall->show();
}

void Tfrm_Main::PumpMessages() {
    // Runs pending events inside the workflow's call, so repaints and clicks (btnCloseClick, for
    // instance) can run while the workflow is still on the stack.
    QCoreApplication::processEvents();
}

int Tfrm_Main::ShowMsgDlg(TMsgDlgKind Kind, const std::string& Message) {
    return ::ShowMsgDlg(Kind, QString::fromStdString(Message));
}

TFailPromptAnswer Tfrm_Main::ShowFailPrompt() {
    // The prompt's 0, 1 and 2 (closed, browser, download again) are cast straight to
    // TFailPromptAnswer.
    return static_cast<TFailPromptAnswer>(::ShowFailPrompt());
}

std::string Tfrm_Main::PickFolder(const std::string& Title) {
    const QString title = QString::fromStdString(Title);
    // An injected picker replaces Qt's directory dialog. A cancel gives an empty QString, which
    // becomes an empty std::string.
    const QString folder =
        FPickFolder ? FPickFolder(this, title)
                    : QFileDialog::getExistingDirectory(this, title, QString(), QFileDialog::ShowDirsOnly);
    // toStdString encodes the path as UTF-8.
    return folder.toStdString();
}
