// The main window as the workflow (appcore/MainWorkflow.h) sees it: what the user entered, what the window
// shows, and the questions it asks. Each front end's main window implements it (Qt: forms/f_Main, Win32:
// its own folder); tests implement it with a scripted fake. Only the standard library's types: texts are
// UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "appcore/FailPromptAnswer.h"
#include "appcore/MsgDlgRules.h"

// The window's pages.
enum class TMainPage {
    Start,    // TS1: the download picture and the two lines
    Folder,   // TS2: the save folder and its own download picture
    Progress, // TS3: the progress text and bar, the speed line and the Install picture
};

// The line buttons: which one is checked.
enum class TDownloadLine {
    None,    // neither (a layout or a user that unchecks both)
    Telecom, // rdbDX, "电信": the first mirror
    Unicom,  // RdbLT, "联通": the second mirror
};

class IMainView {
public:
    virtual ~IMainView() = default;

    // ---- What the user entered
    virtual TMainPage ActivePage() const = 0;
    virtual TDownloadLine CheckedLine() const = 0;
    // The text of the folder box (edtDir).
    virtual std::string FolderText() const = 0;

    // ---- What the workflow shows
    virtual void ShowPage(TMainPage Page) = 0;
    virtual void ShowFolderText(const std::string& Folder) = 0;
    // The progress text and the bar: Percent is the whole percentage (ProgressPercent; it may lie below 0
    // or above 100), Text its label ("正在下载(42%)"). The bar's fill is ProgressFillWidth(Percent, the
    // track's width), clamped to what the toolkit can draw.
    virtual void ShowProgress(std::int64_t Percent, const std::string& Text) = 0;
    // The line under the bar (SpeedLine); empty clears it.
    virtual void ShowSpeedLine(const std::string& Line) = 0;
    // Shows the Install picture (btnInstall).
    virtual void ShowInstall() = 0;
    // Handles the window messages that are waiting, so that the window can be moved, minimised and asked to
    // stop while a report is handled.
    virtual void PumpMessages() = 0;

    // ---- What it asks. Each question is synchronous: it runs the front end's modal loop until answered.
    // The program's message box with no detail text and no check box; its result code (TMsgDlgResult).
    virtual int ShowMsgDlg(TMsgDlgKind Kind, const std::string& Message) = 0;
    // The download failure prompt.
    virtual TFailPromptAnswer ShowFailPrompt() = 0;
    // The browse-for-folder dialog with the title given; the folder chosen, or an empty text when the user
    // cancelled.
    virtual std::string PickFolder(const std::string& Title) = 0;
};
