#include "appcore/StartUp.h"

#include "appcore/ProgramConstants.h"
#include "appcore/Texts.h"
#include "appcore/f_GlobalVar.h"
#include "platform/LastError.h"
#include "platform/Process.h"

TStartSeams SystemStartSeams(const std::string& InstalledMarker, TLogEncoding Encoding) {
    TStartSeams Seams;
    Seams.Folders = CurrentFolderContext(InstalledMarker);
    Seams.CreateLog = [Encoding](const std::string& LogDir) { return CreateGlobalLogger(LogDir, Encoding); };
    Seams.TakeInstanceLock = platform::CreateSingleInstanceLock;
    return Seams;
}

TStart StartProgram(const std::vector<std::string>& Arguments, const TStartSeams& Seams) {
    TStart Start;
    // Before anything else the log folder is made: beside the program when it was unpacked into a folder of
    // its user, else in the user's own folders.
    Start.Folders = DecideDataFolders(Seams.Folders);
    const std::string LogError = Start.Folders.Place == TFolderPlace::Nowhere
                                     ? std::string(KTextLogFolderError)
                                     : Seams.CreateLog(Start.Folders.LogDir);

    // Any non-empty first argument ends the program at once, silently, before the lock.
    if (Arguments.size() > 1 && !Arguments[1].empty()) {
        Start.Outcome = TStartOutcome::EndSilently;
        return Start;
    }

    if (!LogError.empty()) {
        Start.Outcome = TStartOutcome::FailedToStart;
        Start.FailureMessage = KTextStartFailed + LogError;
        std::vector<std::string> Folders = Start.Folders.Refused;
        if (!Start.Folders.LogDir.empty()) {
            Folders.push_back(Start.Folders.LogDir); // made, but the log writer could not be created
        }
        Start.FailureDetail = std::string(KTextLogFolderRefused) + "\n";
        for (std::size_t I = 0; I < Folders.size(); ++I) {
            Start.FailureDetail += (I > 0 ? "\n" : "") + Folders[I];
        }
        return Start;
    }

    // One instance per log-on session. Another failure of the lock lets this one run as the first.
    if (Seams.TakeInstanceLock(KSingleInstanceName) == platform::ERROR_ALREADY_EXISTS) {
        Start.Outcome = TStartOutcome::EndSilently;
        return Start;
    }
    Start.Outcome = TStartOutcome::Run;
    return Start;
}
