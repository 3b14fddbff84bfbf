#include "winforms/f_Info.h"

#include "appcore/Texts.h"
#include "platform/win32/WideText.h"
#include "winforms/Layout.h"
#include "winforms/f_InfoLayout.h"
#include "winui/WindowDrag.h"

using namespace winui;
using platform::win32::Widen;

TFailPromptAnswer ShowFailPrompt() {
    // A fresh window on every call, so that no choice survives from an earlier failure; freed on return.
    Tfrm_Info Form;
    Form.ShowModal();
    return Form.Result();
}

Tfrm_Info::Tfrm_Info() : TForm(InfoLayout::Form.Title, InfoLayout::Form.Bounds()) {
    namespace L = InfoLayout;
    SetColor(L::Form.Color);

    // The title bar: its picture stretched, the title on it and the close button at its right end.
    pnl_Titile = MakeControl<TSkinPanel>(Handle(), L::pnl_Titile);
    pnl_Titile->SetPicture(L"info_titlebar.png");
    pnl_Titile->OnMouseDown = [this](UINT) { pnl_TitileMouseDown(); };
    lblSysTitle = MakeControl<TLabel>(pnl_Titile->Handle(), L::lblSysTitle, L::lblSysTitle.Caption);
    lblSysTitle->SetTextColor(L::lblSysTitle.Color); // lets the mouse through: the title drags as well
    pnlMinClose = MakeControl<TSkinPanel>(pnl_Titile->Handle(), L::pnlMinClose);
    pnlMinClose->SetTransparent(true);
    btnClose = MakeControl<TPNGImageButtonEx>(pnlMinClose->Handle(), L::btnClose, Widen(KCaptionClose));
    btnClose->SetPngImg(L"close_normal.png");
    btnClose->SetPngOver(L"close_hover.png");
    btnClose->SetHandCursor(true);
    btnClose->OnClick = [this] { btnCloseClick(); };

    Image1 = MakeControl<TImage>(Handle(), L::Image1, L"info_icon.png");
    Label1 = MakeControl<TLabel>(Handle(), L::Label1, L::Label1.Caption);
    Label1->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    Label1->SetWordWrap(true);

    pnl_bottom = MakeControl<TSkinPanel>(Handle(), L::pnl_bottom);
    pnl_bottom->SetColor(L::pnl_bottom.Color);
    btnReLoad = MakeControl<TClickImage>(pnl_bottom->Handle(), L::btnReLoad, Widen(KCaptionDownloadAgain),
                                         L"redownload.png", L"redownload_hover.png");
    btnReLoad->OnClick = [this] { btnReLoadClick(); };
    btnUseIE = MakeControl<TClickImage>(pnl_bottom->Handle(), L::btnUseIE, Widen(KCaptionUseBrowser),
                                        L"browser_link.png");
    btnUseIE->SetFocusMarkColor(RGB(72, 124, 181));
    btnUseIE->OnClick = [this] { btnUseIEClick(); };

    OnShow = [this] { FormShow(); };
    FormCreate();
}

Tfrm_Info::~Tfrm_Info() = default;

void Tfrm_Info::FormCreate() {
    // The stored place suits a common desktop; on a smaller screen the window moves in to be seen whole.
    KeepOnScreen();
}

void Tfrm_Info::FormShow() {
    ::SetFocus(btnReLoad->Handle()); // Enter downloads again
}

void Tfrm_Info::btnReLoadClick() {
    FResult = frDownloadAgain;
    Close(1);
}

void Tfrm_Info::btnUseIEClick() {
    FResult = frUseBrowser;
    Close(1);
}

void Tfrm_Info::btnCloseClick() {
    FResult = frClosed;
    Close(2);
}

void Tfrm_Info::pnl_TitileMouseDown() {
    DragWindow(pnl_Titile->Handle()); // any mouse button moves the window
}
