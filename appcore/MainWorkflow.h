// The main window's workflow, for every front end: the refusals before a download, the line and its mirror,
// the replace question, the transfer and its reports, the answers to a failure or a stop, the close, Install
// and folder rules, and the progress display's state. It owns the window's state, gets the download client
// injected, and talks to its window only through IMainView; the world outside goes through TMainEffects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "appcore/MainEffects.h"
#include "appcore/MainView.h"
#include "appcore/UiLoop.h"
#include "public/HttpClientIntf.h"

class TMainWorkflow {
public:
    // View and Loop must outlive the workflow; Loop is the user-interface loop the transfer hands its
    // reports to.
    TMainWorkflow(IMainView& View, IUiLoop& Loop, TMainEffects Effects, std::shared_ptr<IHttpClient> Client);

    // The whole workflow behind the download pictures; returns when the attempt (and every repetition the
    // user asked for) has ended, or after the process was told to end. While it runs (the transfer included),
    // a second call does nothing.
    void StartDownload();
    // The client's progress callback; runs on the user-interface thread.
    void DownloadProgress(const THttpDownloadInfo& Info, bool& Stop);
    // Store the position (the total, unless it is 0) and refresh the progress display.
    void SetProgressPosition(std::int32_t Value);
    void SetProgressTotal(std::int32_t Value);
    // Clears the flags, sets the position to 0 and the total to 100, and switches the client's resume mode
    // on. Neither the page, nor the progress display, nor the Install picture change.
    void ResetState();
    bool IsOnline() const;
    // Ends the program (the effect's end of the process).
    void KillProcess();

    // The policy behind the window's handlers of the same names.
    void FormCreate(); // ResetState, and the start page
    void FormShow();   // the first time: the default save folder, made (a failure shows in the download)
    void btnCloseClick();
    void btnDirClick();
    void edtDirExit();
    void TS2Show();
    void btnInstallClick();

    // What the workflow holds.
    bool IsDownloading() const { return FDownloading; }
    bool CancelRequested() const { return FCancelRequested; }
    bool Succeeded() const { return FSucceeded; }
    bool Failed() const { return FFailed; }
    const std::string& SaveDir() const { return FSaveDir; }
    const std::string& FileName() const { return FFileName; }
    std::int32_t Position() const { return FPosition; }
    std::int32_t Total() const { return FTotal; }
    const TMainEffects& Effects() const { return FEffects; }

private:
    enum class TAttemptEnd { Done, Again };

    TAttemptEnd DownloadOnce();
    int RunDownload(const std::string& Url);
    void RefreshProgress();
    void Inform(const std::string& Text);
    bool Confirm(const std::string& Text);
    void WriteLog(const std::string& Line);

    IMainView& FView;
    IUiLoop& FLoop;
    TMainEffects FEffects;
    std::shared_ptr<IHttpClient> FClient;
    std::string FSaveDir;
    std::string FFileName;
    bool FCancelRequested = false;
    bool FSucceeded = false;
    bool FFailed = false;
    std::int32_t FPosition = 0;
    std::int32_t FTotal = 100;
    bool FDownloading = false;
    bool FStarted = false; // StartDownload runs
    bool FShownOnce = false;
};
