#include "tests/support/WineDisplay.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <fstream>

namespace testsupport {

std::string UseWineSessionDisplay(const std::string& File) {
    std::ifstream In(File);
    std::string Display;
    std::getline(In, Display);
    if (!Display.empty()) {
        ::setenv("DISPLAY", Display.c_str(), 1);
    }
    return Display;
}

bool CompositorRunning() {
    xcb_connection_t* C = xcb_connect(nullptr, nullptr);
    bool Running = false;
    if (!xcb_connection_has_error(C)) {
        static constexpr char Name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t* Atom =
            xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, sizeof(Name) - 1, Name), nullptr);
        if (Atom) {
            xcb_get_selection_owner_reply_t* Owner =
                xcb_get_selection_owner_reply(C, xcb_get_selection_owner(C, Atom->atom), nullptr);
            Running = Owner && Owner->owner != XCB_WINDOW_NONE;
            std::free(Owner);
            std::free(Atom);
        }
    }
    xcb_disconnect(C);
    return Running;
}

} // namespace testsupport
