// The Qt program's entry point: the start (appcore/StartUp.h) and what it decides, the main window and the
// message loop.
#include <cstdio>
#include <string>

#include <QApplication>
#include <QDir>
#include <QIcon>

#include "app/MirrorOptions.h"
#include "appcore/MainEffects.h"
#include "appcore/ProgramConstants.h"
#include "appcore/StartUp.h"
#include "appcore/Texts.h"
#include "appcore/f_GlobalVar.h"
#include "chrome/CjkFont.h"
#include "forms/f_Main.h"
#include "forms/f_MainSeams.h"
#include "forms/f_MsgDlgBox.h"
#include "platform/Console.h"
#include "platform/Process.h"
#include "platform/Signature.h"

#ifndef KELTRIMA_INSTALLER_KEY
#error "KELTRIMA_INSTALLER_KEY must be the maker's public key (base64 of 32 bytes), or empty for none"
#endif
static_assert(sizeof(KELTRIMA_INSTALLER_KEY) == 1 || sizeof(KELTRIMA_INSTALLER_KEY) == 45,
              "KELTRIMA_INSTALLER_KEY must be empty or the 44 characters of a base64 Ed25519 public key");
#ifndef KELTRIMA_APP_ID
#error "KELTRIMA_APP_ID must name the desktop entry (without .desktop)"
#endif
#ifndef KELTRIMA_INSTALLED_MARKER
#error "KELTRIMA_INSTALLED_MARKER must name the desktop entry relative to the executable's folder"
#endif

namespace {

// The program's icon at every size it was drawn in.
QIcon ProgramIcon() {
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& name : sizes.entryList(QDir::Files)) {
        icon.addFile(sizes.filePath(name));
    }
    return icon;
}

// What every window of the process shares: the names the desktop knows it by, its icon and its font.
void PrepareApplication() {
    QApplication::setApplicationName(QString::fromUtf8(KTextApplicationTitle));
    // On Wayland the desktop entry's name is the windows' application id, which brings its icon and name.
    QGuiApplication::setDesktopFileName(QStringLiteral(KELTRIMA_APP_ID));
    QApplication::setWindowIcon(ProgramIcon());
    InstallCjkFontSubstitution();
}

// No folder takes the log: the program's own message box says so (and the standard error stream, for a
// start from a terminal), then the start ends.
int ReportFailedStart(int Argc, char** Argv, const TStart& Start) {
    platform::WriteText(stderr, "Keltrima: " + Start.FailureMessage + "\n" + Start.FailureDetail + "\n");
    QApplication app(Argc, Argv);
    PrepareApplication();
    ShowMsgDlg(mbkError, QString::fromStdString(Start.FailureMessage),
               QString::fromStdString(Start.FailureDetail));
    return Start.ExitCode();
}

} // namespace

int main(int argc, char* argv[]) {
    // The arguments are read raw, before Qt takes its own options out of the command line, and before a
    // display is needed.
    const TStart start =
        StartProgram(platform::CommandLineArguments(argc, argv), SystemStartSeams(KELTRIMA_INSTALLED_MARKER));
    switch (start.Outcome) {
    case TStartOutcome::EndSilently:
        return start.ExitCode();
    case TStartOutcome::FailedToStart:
        return ReportFailedStart(argc, argv, start);
    case TStartOutcome::Run:
        break;
    }

    QApplication app(argc, argv);
    PrepareApplication();

    TMainEffects effects =
        DesktopEffects(MirrorAddress(KELTRIMA_MIRROR_DX), MirrorAddress(KELTRIMA_MIRROR_LT));
    effects.InstallerKey = platform::ParseEd25519Key(KELTRIMA_INSTALLER_KEY); // none when built without one
    effects.DefaultSaveDir = start.Folders.SaveDir;
    effects.WriteLog = WriteToGlobalLog;
    Tfrm_Main mainForm(std::move(effects));
    mainForm.show();
    return QApplication::exec();
}
