#include "appcore/MainWorkflow.h"

#include "appcore/ProgressText.h"
#include "appcore/Texts.h"
#include "appcore/TransferHandOff.h"
#include "platform/FileSystem.h"

#include <cstring>
#include <utility>

namespace {

std::string WithTrailingDelimiter(const std::string& Folder) {
    if (!Folder.empty() && std::strchr(platform::PathDelimiters, Folder.back()) != nullptr) {
        return Folder;
    }
    return Folder + platform::PathDelim;
}

// Sets a flag for as long as it lives.
class TFlagScope {
public:
    explicit TFlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
};

} // namespace

TMainWorkflow::TMainWorkflow(IMainView& View, IUiLoop& Loop, TMainEffects Effects,
                             std::shared_ptr<IHttpClient> Client)
    : FView(View), FLoop(Loop), FEffects(std::move(Effects)), FClient(std::move(Client)) {}

void TMainWorkflow::FormCreate() {
    ResetState();
    FView.ShowPage(TMainPage::Start);
}

void TMainWorkflow::FormShow() {
    // The default folder is set when the window first appears; a later show (after a minimise) keeps the
    // folder the user may have chosen meanwhile.
    if (FShownOnce) {
        return;
    }
    FShownOnce = true;
    if (!FEffects.DefaultSaveDir.empty()) {
        platform::ForceDirectories(
            FEffects.DefaultSaveDir); // a folder that cannot be made fails the download
    }
    FSaveDir = FEffects.DefaultSaveDir;
}

void TMainWorkflow::btnCloseClick() {
    if (FView.ActivePage() != TMainPage::Progress || FFailed || FSucceeded) {
        KillProcess();
        return;
    }
    // A download runs: the next report (or the stop check, while the network is silent) stops it, and the
    // workflow asks what to do.
    FCancelRequested = true;
}

void TMainWorkflow::btnDirClick() {
    const std::string Folder = FView.PickFolder(KTextPickFolderTitle);
    if (Folder.empty()) {
        return;
    }
    FView.ShowFolderText(WithTrailingDelimiter(Folder));
    FSaveDir = FView.FolderText();
}

void TMainWorkflow::edtDirExit() {
    FSaveDir = FView.FolderText();
}

void TMainWorkflow::TS2Show() {
    FView.ShowFolderText(FSaveDir);
}

void TMainWorkflow::btnInstallClick() {
    if (!FEffects.OpenFile || !FEffects.OpenFile(FFileName)) {
        Inform(KTextCannotOpenInstaller);
        return;
    }
    KillProcess(); // the downloader is gone while the installer runs
}

void TMainWorkflow::ResetState() {
    FCancelRequested = false;
    FSucceeded = false;
    FFailed = false;
    FPosition = 0;
    FTotal = 100;
    FClient->SetResume(true);
}

bool TMainWorkflow::IsOnline() const {
    return FEffects.IsOnline && FEffects.IsOnline();
}

void TMainWorkflow::KillProcess() {
    if (FEffects.KillProcess) {
        FEffects.KillProcess();
    }
}

void TMainWorkflow::StartDownload() {
    if (FStarted) {
        return; // one download at a time: a click that reaches the window meanwhile changes nothing
    }
    const TFlagScope Started(FStarted);
    // "Download again" after a failure or a stop runs the next attempt with the state just reset.
    while (DownloadOnce() == TAttemptEnd::Again) {
    }
}

TMainWorkflow::TAttemptEnd TMainWorkflow::DownloadOnce() {
    if (FView.ActivePage() == TMainPage::Folder) {
        FSaveDir = FView.FolderText();
    }
    if (FSaveDir.empty()) {
        Inform(KTextNoSaveFolder);
        return TAttemptEnd::Done;
    }

    std::string Url;
    switch (FView.CheckedLine()) {
    case TDownloadLine::Telecom:
        Url = FEffects.MirrorDX;
        break;
    case TDownloadLine::Unicom:
        Url = FEffects.MirrorLT;
        break;
    case TDownloadLine::None:
        Inform(KTextNoLineChosen);
        return TAttemptEnd::Done;
    }

    TURLParts Parts;
    if (!FClient->ParseURL(Url, Parts)) {
        Inform(KTextUrlNotParsed);
        return TAttemptEnd::Done;
    }

    // The name after the last delimiter of the path; a "\" counts as one too, so no name carries it.
    std::string Path = Parts.UrlPath;
    for (char& C : Path) {
        if (C == '\\') {
            C = '/';
        }
    }
    const std::string Name = Path.substr(Path.find_last_of('/') + 1);
    if (Name.empty()) {
        Inform(KTextNoFileName);
        return TAttemptEnd::Done;
    }

    if (!IsOnline()) {
        Inform(KTextOffline);
        return TAttemptEnd::Done;
    }

    FFileName = WithTrailingDelimiter(FSaveDir) + Name;

    platform::TFileAttributeData Existing;
    if (platform::GetFileAttributesEx(FFileName, Existing) && !Existing.IsDirectory) {
        if (!Confirm(FFileName + KTextReplaceQuestion)) {
            return TAttemptEnd::Done;
        }
        platform::DeleteFile(FFileName); // a failure shows up in the download
    }

    FView.ShowPage(TMainPage::Progress);

    switch (RunDownload(Url)) {
    case -1:
        FFailed = true;
        switch (FView.ShowFailPrompt()) {
        case frClosed:
            ResetState();
            FView.ShowPage(TMainPage::Start);
            return TAttemptEnd::Done;
        case frUseBrowser:
            // The browser always gets the first mirror, whichever line was chosen.
            if (FEffects.OpenAddress) {
                FEffects.OpenAddress(FEffects.MirrorDX);
            }
            KillProcess();
            return TAttemptEnd::Done;
        case frDownloadAgain:
            ResetState();
            return TAttemptEnd::Again;
        }
        return TAttemptEnd::Done;
    case 0:
        FSucceeded = true;
        FView.ShowInstall();
        return TAttemptEnd::Done;
    case 1:
        if (Confirm(KTextStopQuestion)) {
            KillProcess();
            return TAttemptEnd::Done;
        }
        ResetState();
        return TAttemptEnd::Again;
    default:
        return TAttemptEnd::Done;
    }
}

int TMainWorkflow::RunDownload(const std::string& Url) {
    const std::string File = FFileName;
    const std::shared_ptr<IHttpClient> Client = FClient;
    const std::optional<platform::TEd25519Key> Key = FEffects.InstallerKey;
    const std::optional<platform::TPublisherPin> Publisher = FEffects.InstallerPublisher;
    FDownloading = true;
    const int Result = RunTransfer(
        FLoop,
        [&](const THttpDownloadCallback& Relay, const TStopCheck& StopCheck) {
            // The stop acts at once, also while the transfer waits for the network.
            Client->SetStopCheck(StopCheck);
            Client->SetInstallerKey(Key);
            Client->SetInstallerPublisher(Publisher);
            const int Outcome = Client->DownloadFile(Url, File, Relay, 0, nullptr);
            Client->SetStopCheck(nullptr);
            return Outcome;
        },
        [this](const THttpDownloadInfo& Info, bool& Stop) { DownloadProgress(Info, Stop); },
        [this] { FCancelRequested = true; }, [this] { return FCancelRequested; });
    FDownloading = false;
    return Result;
}

void TMainWorkflow::DownloadProgress(const THttpDownloadInfo& Info, bool& Stop) {
    const char* const Message = Info.Message; // a packed field: copied, never bound to
    switch (Info.Status) {
    case dsBegin:
    case dsEnd:
        FView.PumpMessages();
        break;
    case dsProgress:
        SetProgressPosition(Low32(Info.Position));
        SetProgressTotal(Low32(Info.Size));
        FView.ShowSpeedLine(SpeedLine(Info));
        FView.PumpMessages();
        Stop = FCancelRequested;
        break;
    case dsFail:
        WriteLog(KTextLogFail + std::string(Message ? Message : ""));
        FView.PumpMessages();
        break;
    case dsError:
        WriteLog(KTextLogError + std::string(Message ? Message : ""));
        FView.PumpMessages();
        break;
    default:
        break;
    }
}

void TMainWorkflow::SetProgressPosition(std::int32_t Value) {
    FPosition = Value;
    RefreshProgress();
}

void TMainWorkflow::SetProgressTotal(std::int32_t Value) {
    if (Value != 0) {
        FTotal = Value;
    }
    RefreshProgress();
}

void TMainWorkflow::RefreshProgress() {
    const std::int64_t Percent = ProgressPercent(FPosition, FTotal);
    FView.ShowProgress(Percent, ProgressText(Percent));
}

void TMainWorkflow::Inform(const std::string& Text) {
    FView.ShowMsgDlg(mbkInformation, Text);
}

bool TMainWorkflow::Confirm(const std::string& Text) {
    return FView.ShowMsgDlg(mbkOkCancel, Text) == mbrLeft;
}

void TMainWorkflow::WriteLog(const std::string& Line) {
    if (FEffects.WriteLog) {
        FEffects.WriteLog(Line);
    }
}
