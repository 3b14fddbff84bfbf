// The Win32 program's entry point (keltrima.exe): the start (appcore/StartUp.h) and what it decides, the main
// window and the message loop. Its log is written in code page 936, as the Chinese Windows it is made for
// reads it.
#include "app/MirrorOptions.h"
#include "appcore/MainEffects.h"
#include "appcore/ProgramConstants.h"
#include "appcore/StartUp.h"
#include "appcore/f_GlobalVar.h"
#include "platform/Process.h"
#include "platform/Publisher.h"
#include "winforms/CodePage936.h"
#include "winforms/f_Main.h"
#include "winforms/f_MainSeams.h"
#include "winforms/f_MsgDlgBox.h"
#include "winui/CjkFont.h"
#include "winui/Handles.h"
#include "winui/MessageLoop.h"

#include <cstdlib>
#include <string>

#ifndef KELTRIMA_INSTALLER_PUBLISHER
#error "KELTRIMA_INSTALLER_PUBLISHER must be the installer's publisher pin (64 hex digits), or empty for none"
#endif
static_assert(sizeof(KELTRIMA_INSTALLER_PUBLISHER) == 1 || sizeof(KELTRIMA_INSTALLER_PUBLISHER) == 65,
              "KELTRIMA_INSTALLER_PUBLISHER must be empty or the 64 hex digits of a publisher pin");

namespace {

// A mirror or the publisher as the program is built for them. The tests' build (keltrima_test.exe) takes
// them from the environment when the variable is set: the tests serve their mirrors on free ports of this
// machine's loopback, since under Wine every socket belongs to the Wine server, so no network namespace of a
// test's own can hold a fixed port for it, and sign their installers with publishers made at test time.
std::string Option([[maybe_unused]] const char* TestVariable, const char* Built) {
#ifdef KELTRIMA_MIRRORS_FROM_ENVIRONMENT
    const char* Given = std::getenv(TestVariable);
    if (Given != nullptr && *Given != '\0') {
        return Given;
    }
#endif
    return Built;
}

// The program's icon on its window and taskbar button, at the system's two sizes.
void SetProgramIcon(HWND Window) {
    const HINSTANCE Module = ::GetModuleHandleW(nullptr);
    for (const auto& [Which, Metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        const int Size = ::GetSystemMetrics(Metric);
        const HANDLE Icon = ::LoadImageW(Module, MAKEINTRESOURCEW(1), IMAGE_ICON, Size, Size, LR_SHARED);
        ::SendMessageW(Window, WM_SETICON, static_cast<WPARAM>(Which), reinterpret_cast<LPARAM>(Icon));
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The folders and the log first; an argument or a second instance ends the program here, silently.
    const TStart Start = StartProgram(platform::CommandLineArguments(__argc, __argv),
                                      SystemStartSeams(std::string(), ToCodePage936));
    if (Start.Outcome == TStartOutcome::EndSilently) {
        return Start.ExitCode();
    }

    const winui::TComApartment Com;
    const INITCOMMONCONTROLSEX Controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&Controls);
    const winui::TEmbeddedFont Font; // every text of the windows is drawn with it

    if (Start.Outcome == TStartOutcome::FailedToStart) {
        // No folder takes the log: the program's own message box says so, then the start ends.
        ShowMsgDlg(mbkError, Start.FailureMessage, Start.FailureDetail);
        return Start.ExitCode();
    }

    TMainEffects Effects =
        SystemEffects(MirrorAddress(Option("KELTRIMA_TEST_MIRROR_DX", KELTRIMA_MIRROR_DX)),
                      MirrorAddress(Option("KELTRIMA_TEST_MIRROR_LT", KELTRIMA_MIRROR_LT)));
    // None when built without one: then no installer is checked.
    Effects.InstallerPublisher =
        platform::ParsePublisherPin(Option("KELTRIMA_TEST_PUBLISHER", KELTRIMA_INSTALLER_PUBLISHER));
    Effects.DefaultSaveDir = WindowsPath(Start.Folders.SaveDir);
    Effects.WriteLog = WriteToGlobalLog;
    Tfrm_Main MainForm(std::move(Effects));
    SetProgramIcon(MainForm.Handle());
    MainForm.Show();

    // Every end the window decides goes through KillProcess; the loop ends only when the system asks.
    MSG Message{};
    while (::GetMessageW(&Message, nullptr, 0, 0) > 0) {
        winui::HandleMessage(Message);
    }
    return 0;
}
