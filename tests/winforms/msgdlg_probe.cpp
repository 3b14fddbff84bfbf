// msgdlg_probe.exe: the program's message box (ShowMsgDlg of winforms/) on its own, for the tests under Wine:
// shows one box as its arguments say and ends with the box's result as its exit code.
//   msgdlg_probe.exe KIND MESSAGE [DETAIL [CHECK_CAPTION [CHECKED]]]
// KIND is the kind's number; CHECKED "1" starts the check box ticked.
#include "platform/Process.h"
#include "winforms/f_MsgDlgBox.h"
#include "winui/CjkFont.h"
#include "winui/Handles.h"

#include <cstdlib>
#include <string>
#include <vector>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::vector<std::string> Arguments = platform::CommandLineArguments(__argc, __argv);
    if (Arguments.size() < 3) {
        return 100;
    }
    const auto Argument = [&Arguments](std::size_t I) {
        return I < Arguments.size() ? Arguments[I] : std::string();
    };
    const winui::TComApartment Com;
    const INITCOMMONCONTROLSEX Controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&Controls);
    const winui::TEmbeddedFont Font;
    return ShowMsgDlg(static_cast<std::uint8_t>(std::atoi(Argument(1).c_str())), Argument(2), Argument(3),
                      Argument(5) == "1", Argument(4));
}
