#include "forms/f_MsgDlgBox.h"

#include "ui_f_MsgDlgBox.h"

#include "appcore/Texts.h"

#include "chrome/CjkFont.h"
#include "chrome/ClickImage.h"
#include "chrome/ModalSpeedButton.h"
#include "chrome/Pictures.h"
#include "chrome/WindowDrag.h"
#include "chrome/f_ShadowFrame.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace {

QString Text(const char* Utf8) {
    return QString::fromUtf8(Utf8);
}

bool IsBlank(const QString& text) {
    return IsBlankText(text.toStdString());
}

} // namespace

int ShowMsgDlg(std::uint8_t kind, const QString& message, const QString& detail, bool checkState,
               const QString& checkCaption) {
    // One window for this call: owned here, so it is freed before the call returns, also on an error.
    const auto form = std::make_unique<Tfrm_MsgDlg>();
    form->Prepare(kind, message, detail, checkState, checkCaption);
    const int modalResult = form->exec();
    return form->ResultFor(modalResult);
}

Tfrm_MsgDlg::Tfrm_MsgDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tfrm_MsgDlg>()) {
    InstallCjkFontSubstitution();
    ui->setupUi(this);
    // A tool window has no task-bar entry; on top of every other window, also the program's own.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setModal(true);

    connect(ui->sBtnLeft, &QPushButton::clicked, this, &Tfrm_MsgDlg::sBtnLeftClick);
    connect(ui->sBtnCenter, &QPushButton::clicked, this, &Tfrm_MsgDlg::sBtnCenterClick);
    connect(ui->sBtnRight, &QPushButton::clicked, this, &Tfrm_MsgDlg::sBtnRightClick);
    connect(ui->sBtnDetail, &QPushButton::clicked, this, &Tfrm_MsgDlg::sBtnDetailClick);
    connect(ui->Image2, &TClickImage::OnClick, this, &Tfrm_MsgDlg::Image2Click);
    connect(ui->Image1, &TClickImage::OnMouseDown, this, &Tfrm_MsgDlg::Image1MouseDown);

    FormCreate();
}

Tfrm_MsgDlg::~Tfrm_MsgDlg() = default;

void Tfrm_MsgDlg::FormCreate() {
    // The stored places that the docking keeps.
    FMsgPanelHeight = ui->pnlMsg->height();
    FCloseRightGap = ui->pnl_title->width() - ui->Image2->x();

    LoadPicturesForDensity(this, [this] { LoadPictures(); });
    ui->Image1->SetStretch(true);
    ui->Image2->SetPressable(Text(KCaptionClose));
    // The title text drags the window like the title bar picture beneath it.
    ui->lblSysTitle->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Esc is seen before the focused control gets it.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // Only the focused button answers Enter: no button of the box is a dialog default.
    for (QPushButton* button : Buttons()) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->hide();
    }

    FShadow = new TFormShadow(this);
    FShadow->SetForm(this);
    SetAreaSize(TMsgDlgSizes::FormWidth, AreaHeight());

    ui->lblMsg->setWordWrap(false);
    ui->lblMsg->adjustSize();
    ui->moInfo->clear();
    ui->imgInfo->hide();
    ui->imgError->hide();
    ui->imgWarn->hide();
    ui->imgConfirm->hide();
    ui->pnlDetail->hide();
    ui->pnlRemind->hide();
    ui->cbxRemind->setChecked(false);
}

void Tfrm_MsgDlg::LoadPictures() {
    const qreal ratio = devicePixelRatioF();
    const auto pixmap = [ratio](const char* name) {
        return QPixmap::fromImage(LoadPicture(QString::fromLatin1(name), ratio));
    };
    ui->Image1->SetPictures(LoadPicture(QStringLiteral("msg_titlebar.png"), ratio));
    ui->Image2->SetPictures(LoadPicture(QStringLiteral("msg_close.png"), ratio),
                            LoadPicture(QStringLiteral("msg_close_hover.png"), ratio));
    ui->img1->setPixmap(pixmap("msg_frame.png"));
    ui->Image3->setPixmap(pixmap("msg_buttonbar.png"));
    ui->imgInfo->setPixmap(pixmap("msg_information.png"));
    ui->imgError->setPixmap(pixmap("msg_error.png"));
    ui->imgWarn->setPixmap(pixmap("msg_warning.png"));
    ui->imgConfirm->setPixmap(pixmap("msg_question.png"));
}

void Tfrm_MsgDlg::Prepare(std::uint8_t kind, const QString& message, const QString& detail, bool checkState,
                          const QString& checkCaption) {
    FKind = kind;
    ui->lblMsg->setText(QString::fromStdString(MsgDlgMessageText(message.toStdString())));

    FHasDetail = !IsBlank(detail);
    ui->moInfo->clear();
    if (FHasDetail)
        ui->moInfo->setPlainText(QString::fromStdString(DetailLines(detail.toStdString())));

    if (!IsBlank(checkCaption)) {
        ui->pnlRemind->show();
        ui->cbxRemind->setChecked(checkState);
        ui->lblRemind->setText(checkCaption);
        ui->cbxRemind->setAccessibleName(checkCaption); // its caption is a label of its own beside it
        ui->lblRemind->ensurePolished();
        ui->lblRemind->adjustSize();
    } else {
        ui->pnlRemind->hide();
        ui->cbxRemind->setChecked(false);
    }

    FitMessage();
    SetupKind();
    SetFormHeight();
    CentreOnScreen();
}

int Tfrm_MsgDlg::ResultFor(int modalResult) const {
    return MsgDlgResult(FKind, modalResult == mrButton, FResult);
}

void Tfrm_MsgDlg::FitMessage() {
    QLabel* label = ui->lblMsg;
    label->ensurePolished();
    label->setWordWrap(false);
    label->adjustSize();

    const TMessageFit fit = ::FitMessage(label->width(), label->x());
    if (fit.Wrap) {
        label->setWordWrap(true);
        if (label->minimumSizeHint().width() > fit.WrapWidth)
            label->setText(QString::fromStdString(BreakableAnywhere(label->text().toStdString())));
        // The lines the text needs at that width. Whole characters and words rarely fill a line
        // exactly, so the wrapped text may need more lines than its width divided by the wrap width;
        // the label is made tall enough for those as well, so that no line is cut off.
        const int height =
            std::max(label->fontMetrics().height() * fit.Lines, label->heightForWidth(fit.WrapWidth));
        label->resize(fit.WrapWidth, height);
    }
    ui->pnlMsg->resize(ui->pnlMsg->width(),
                       FMsgPanelHeight + MessagePanelGrowth(label->y() + label->height()));
    SetAreaSize(fit.FormWidth, AreaHeight());
}

void Tfrm_MsgDlg::SetupKind() {
    const TMsgDlgLook look = MsgDlgLook(FKind);
    QLabel* const icons[] = {nullptr, ui->imgInfo, ui->imgError, ui->imgWarn, ui->imgConfirm};
    QLabel* const icon = icons[static_cast<int>(look.Icon)];

    // Captions and which buttons show.
    const std::array<TModalSpeedButton*, 4> buttons = Buttons();
    for (int i = mbbLeft; i <= mbbRight; ++i) {
        const char* caption = look.Captions[static_cast<std::size_t>(i)];
        buttons[static_cast<std::size_t>(i)]->setVisible(caption != nullptr);
        if (caption != nullptr)
            buttons[static_cast<std::size_t>(i)]->setText(Text(caption));
    }
    ui->sBtnDetail->setVisible(FHasDetail);
    if (FHasDetail)
        ui->sBtnDetail->setText(Text(DetailButtonCaption(false)));

    // Buttons from the right, in a box grown to hold them all.
    std::array<int, 4> widths{};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        widths[i] = buttons[i]->width();
    const TButtonRow row = ArrangeButtons(FKind, FHasDetail, AreaWidth(), widths);
    SetAreaSize(row.FormWidth, AreaHeight());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (row.Lefts[i] >= 0)
            buttons[i]->move(row.Lefts[i], buttons[i]->y());
    }

    if (icon != nullptr) {
        ui->lblSysTitle->setText(Text(look.Title));
        icon->show();
    }
    ui->lblSysTitle->ensurePolished();
    ui->lblSysTitle->adjustSize();
    setWindowTitle(ui->lblSysTitle->text());
}

std::array<TModalSpeedButton*, 4> Tfrm_MsgDlg::Buttons() const {
    return {ui->sBtnLeft, ui->sBtnCenter, ui->sBtnRight, ui->sBtnDetail};
}

void Tfrm_MsgDlg::SetFormHeight() {
    SetAreaSize(AreaWidth(), MsgDlgFormHeight(ui->pnl_title->height(), ui->pnlMsg->height(),
                                              ui->pnlButton->height(), !ui->pnlDetail->isHidden()));
}

void Tfrm_MsgDlg::CentreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect area = screen->geometry();
    FShadow->MoveForm(
        QPoint(area.x() + (area.width() - AreaWidth()) / 2, area.y() + (area.height() - AreaHeight()) / 2));
}

int Tfrm_MsgDlg::AreaWidth() const {
    return ui->pnlForm->width();
}

int Tfrm_MsgDlg::AreaHeight() const {
    return ui->pnlForm->height();
}

void Tfrm_MsgDlg::SetAreaSize(int width, int height) {
    ui->pnlForm->setFixedSize(width, height);
    layout()->activate(); // the window takes the area's size with its shadow's margins now
    AlignControls();
}

void Tfrm_MsgDlg::AlignControls() {
    const int formWidth = AreaWidth();
    const int formHeight = AreaHeight();
    ui->img1->setGeometry(0, 0, formWidth, formHeight);
    ui->pnl_body->setGeometry(1, 1, formWidth - 2, formHeight - 2);

    const int bodyWidth = ui->pnl_body->width();
    const int bodyHeight = ui->pnl_body->height();

    // The title bar on top, the message panel beneath it, the button bar at the bottom, and the detail
    // pane, when it shows, filling what is left between the last two.
    const int titleHeight = ui->pnl_title->height();
    ui->pnl_title->setGeometry(0, 0, bodyWidth, titleHeight);
    ui->Image1->setGeometry(0, 0, bodyWidth, titleHeight);
    ui->Image2->move(bodyWidth - FCloseRightGap, ui->Image2->y());

    const int msgHeight = ui->pnlMsg->height();
    ui->pnlMsg->setGeometry(0, titleHeight, bodyWidth, msgHeight);
    const int remindHeight = ui->pnlRemind->height();
    ui->pnlRemind->setGeometry(0, msgHeight - remindHeight, bodyWidth, remindHeight);

    const int buttonHeight = ui->pnlButton->height();
    ui->pnlButton->setGeometry(0, bodyHeight - buttonHeight, bodyWidth, buttonHeight);
    ui->Image3->setGeometry(0, 0, bodyWidth, buttonHeight);

    const int detailTop = titleHeight + msgHeight;
    const int detailHeight = std::max(0, bodyHeight - buttonHeight - detailTop);
    ui->pnlDetail->setGeometry(0, detailTop, bodyWidth, detailHeight);
    const int captionHeight = ui->Panel3->height();
    ui->Panel3->setGeometry(1, 1, bodyWidth - 2, captionHeight);
    ui->moInfo->setGeometry(1, 1 + captionHeight, bodyWidth - 2,
                            std::max(0, detailHeight - captionHeight - 2));
}

void Tfrm_MsgDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void Tfrm_MsgDlg::FormShow() {
    // The first shown button of the row, left to right, takes the focus.
    for (QPushButton* button : Buttons()) {
        if (!button->isHidden()) {
            button->setFocus(Qt::ActiveWindowFocusReason);
            break;
        }
    }
    FShadow->SetShadowVisible(true);
}

bool Tfrm_MsgDlg::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the box and on every control of it, so the box sees each key before the control.
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool Tfrm_MsgDlg::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        done(mrDismissed);
        return true;
    }
    return false; // every other key goes on to the control, untouched
}

void Tfrm_MsgDlg::reject() {
    // Every way of closing without a button (the system's close included) ends here.
    done(mrDismissed);
}

void Tfrm_MsgDlg::sBtnLeftClick() {
    FResult = MsgDlgButtonResult(mbbLeft, ui->cbxRemind->isChecked());
    done(mrButton);
}

void Tfrm_MsgDlg::sBtnCenterClick() {
    FResult = MsgDlgButtonResult(mbbCentre, ui->cbxRemind->isChecked());
    done(mrButton);
}

void Tfrm_MsgDlg::sBtnRightClick() {
    FResult = MsgDlgButtonResult(mbbRight, ui->cbxRemind->isChecked());
    done(mrButton);
}

void Tfrm_MsgDlg::sBtnDetailClick() {
    const bool open = ui->pnlDetail->isHidden();
    ui->pnlDetail->setVisible(open);
    ui->sBtnDetail->setText(Text(DetailButtonCaption(open)));
    SetFormHeight();
}

void Tfrm_MsgDlg::Image2Click() {
    done(mrDismissed);
}

void Tfrm_MsgDlg::Image1MouseDown(QMouseEvent* event) {
    // Only a window in its normal state moves with the mouse.
    if ((windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) != 0)
        return;
    DragWindow(this, event);
}
