// The sample window of the Win32 chrome: a borderless form with its shadow and one of each control the
// windows are made of (banner, title buttons, line buttons, a label, the read-only folder box, picture
// buttons, the progress bar, the message box's flat button), for the tests under Wine and for a look.
//   winui_sample.exe [--percent N]
// A label at the bottom names the last control clicked ("点击：..."), so that a test can see the click.
#include "winui/CjkFont.h"
#include "winui/ClickImage.h"
#include "winui/Form.h"
#include "winui/Image.h"
#include "winui/Label.h"
#include "winui/MessageLoop.h"
#include "winui/ModalSpeedButton.h"
#include "winui/PNGImageButton.h"
#include "winui/ProgressPanel.h"
#include "winui/RadioButton.h"
#include "winui/SkinEdit.h"
#include "winui/SkinPanel.h"
#include "winui/WindowDrag.h"

#include <cwchar>
#include <memory>
#include <shellapi.h>
#include <string>

using namespace winui;

namespace {

// Holds one control of each kind, all created in the constructor and reachable from the tests by
// caption; every click handler except the close button's writes its caption into FStatus through
// Report.
class TSampleForm : public TForm {
public:
    explicit TSampleForm(int percent) : TForm(L"Keltrima 窗口示例", RECT{428, 161, 428 + 620, 161 + 416}) {
        const HWND form = Handle();
        FBanner = std::make_unique<TImage>(form, RECT{0, 0, 620, 241}, L"banner.png");
        FBanner->OnMouseDown = [this](UINT) { DragWindow(FBanner->Handle()); };
        // The panel spans the banner's last 81 columns (539 to 620); the buttons inside use panel
        // coordinates, so Close at 51 to 81 ends on the form's right edge.
        FTitleButtons = std::make_unique<TSkinPanel>(FBanner->Handle(), RECT{539, 0, 620, 27});
        FTitleButtons->SetTransparent(true);
        FMinimise =
            std::make_unique<TPNGImageButtonEx>(FTitleButtons->Handle(), RECT{21, 0, 51, 27}, L"最小化");
        FMinimise->SetPngImg(L"min_normal.png");
        FMinimise->SetPngOver(L"min_hover.png");
        FMinimise->SetHandCursor(true);
        // Report runs before the minimise, so the status text has changed by the time the form
        // leaves the screen.
        FMinimise->OnClick = [this] {
            Report(L"最小化");
            ::ShowWindow(Handle(), SW_MINIMIZE);
        };
        FClose = std::make_unique<TPNGImageButtonEx>(FTitleButtons->Handle(), RECT{51, 0, 81, 27}, L"关闭");
        FClose->SetPngImg(L"close_normal.png");
        FClose->SetPngOver(L"close_hover.png");
        FClose->SetHandCursor(true);
        // Unlike the other handlers this one calls Close instead of Report; the 1 is passed to
        // Close.
        FClose->OnClick = [this] { Close(1); };

        // Fills the rest of the form under the banner: rows 241 to 416, 175 pixels high.
        FPage = std::make_unique<TSkinPanel>(form, RECT{0, 241, 620, 416});
        FPage->SetColor(RGB(255, 255, 255));
        FLines = std::make_unique<TSkinPanel>(FPage->Handle(), RECT{6, 4, 159, 44});
        FLines->SetTransparent(true);
        FTelecom = std::make_unique<TSkinRadioButton>(FLines->Handle(), RECT{6, 20, 55, 37}, L"电信", true);
        FTelecom->SetFont(12);
        // Telecom starts checked and Unicom unchecked; the tests read this state before clicking.
        FTelecom->SetChecked(true);
        FTelecom->OnClick = [this] { Report(L"电信"); };
        FUnicom = std::make_unique<TSkinRadioButton>(FLines->Handle(), RECT{60, 20, 109, 37}, L"联通", false);
        FUnicom->SetFont(12);
        FUnicom->OnClick = [this] { Report(L"联通"); };

        FDirInfo = std::make_unique<TLabel>(FPage->Handle(), RECT{43, 50, 111, 68}, L"保存路径：");
        FDirInfo->SetFont(13);
        // The box runs from 111, where the label ends, to 473, so it is 362 wide, the width a test
        // checks.
        FDir = std::make_unique<TSkinEdit>(FPage->Handle(), RECT{111, 48, 473, 71}, L"C:\\Keltrima\\");
        FDir->SetFont(12);
        FDir->SetReadOnly(true);
        FFolder = std::make_unique<TClickImage>(FPage->Handle(), RECT{482, 47, 552, 73}, L"选择目录",
                                                L"folder.png", L"folder_hover.png");
        FFolder->OnClick = [this] { Report(L"选择目录"); };

        // Left empty here; SetPercent below gives it its text.
        FProcess = std::make_unique<TLabel>(FPage->Handle(), RECT{32, 80, 200, 98}, L"");
        FProcess->SetFont(13);
        // The track is 582 - 31 = 551 wide, the width for which a fill of 50 percent is 275
        // pixels.
        FProgress = std::make_unique<TProgressPanel>(FPage->Handle(), RECT{31, 100, 582, 119},
                                                     L"progress_track.png", L"progress_fill.png");
        // Must follow the creation of both FProcess and FProgress, since SetPercent uses both.
        SetPercent(percent);

        FDownload = std::make_unique<TClickImage>(FPage->Handle(), RECT{31, 126, 227, 176}, L"立即下载",
                                                  L"download.png", L"download_hover.png");
        FDownload->OnClick = [this] { Report(L"立即下载"); };
        // "&O" makes O the keyboard letter; "&" is not shown until the keyboard has been used.
        FOk = std::make_unique<TModalSpeedButton>(FPage->Handle(), RECT{250, 136, 317, 166}, L"确定(&O)");
        FOk->SetFont(12);
        FOk->OnClick = [this] { Report(L"确定"); };
        FStatus = std::make_unique<TLabel>(FPage->Handle(), RECT{340, 142, 610, 160}, L"点击：无");
        FStatus->SetFont(12);
        FStatus->SetTextColor(RGB(72, 124, 181));
    }

    // Passes the number on unchanged and prints it as given, so 37 shows "正在下载(37%)".
    void SetPercent(int percent) {
        FProgress->SetPercent(percent);
        FProcess->SetText(L"正在下载(" + std::to_wstring(percent) + L"%)");
    }

private:
    void Report(const std::wstring& what) { FStatus->SetText(L"点击：" + what); }

    // Parents are declared before their children, so members are destroyed in reverse order, each
    // child control before the control it was created in.
    std::unique_ptr<TImage> FBanner;
    std::unique_ptr<TSkinPanel> FTitleButtons;
    std::unique_ptr<TPNGImageButtonEx> FMinimise, FClose;
    std::unique_ptr<TSkinPanel> FPage, FLines;
    std::unique_ptr<TSkinRadioButton> FTelecom, FUnicom;
    std::unique_ptr<TLabel> FDirInfo, FProcess, FStatus;
    std::unique_ptr<TSkinEdit> FDir;
    std::unique_ptr<TClickImage> FFolder, FDownload;
    std::unique_ptr<TProgressPanel> FProgress;
    std::unique_ptr<TModalSpeedButton> FOk;
};

// Starts from 50; a later "--percent" overrides an earlier one, and a value wcstol cannot read
// gives 0.
int PercentArgument() {
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    int percent = 50;
    // Stopping at count - 1 ignores a "--percent" that is the last argument, since it has no value
    // after it.
    for (int i = 1; arguments && i + 1 < count; ++i)
        if (std::wcscmp(arguments[i], L"--percent") == 0)
            percent = static_cast<int>(std::wcstol(arguments[i + 1], nullptr, 10));
    ::LocalFree(arguments);
    return percent;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const TComApartment com;
    // The progress class is registered as well, for the TProgressPanel.
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    // Declared before the form, so it is destroyed only after the form.
    const TEmbeddedFont font;
    TSampleForm form(PercentArgument());
    // The result of ShowModal becomes the process's exit code.
    const int result = form.ShowModal();
    return result;
}
