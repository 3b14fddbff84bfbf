// The XDG rules for the user's folders on POSIX, over an environment that tests can give: the home, the
// download folder of xdg-user-dirs and the state folder.
#pragma once

#include <functional>
#include <string>

namespace platform {

struct TXdgEnvironment {
    // The value of an environment variable, empty when it is not set.
    std::function<std::string(const std::string& Name)> GetEnv;
    // The home folder of the user's account (passwd), for a process started without HOME.
    std::string AccountHome;
};

// The running process's environment and account.
TXdgEnvironment CurrentXdgEnvironment();

// The user's home: HOME when it is an absolute path, else the account's home; empty when neither is.
std::string XdgHome(const TXdgEnvironment& Env);
// The user's download folder, without a trailing "/": XDG_DOWNLOAD_DIR of
// "$XDG_CONFIG_HOME/user-dirs.dirs" ("~/.config/user-dirs.dirs"), else the variable itself when it is an
// absolute path, else "~/Downloads". Empty without a home.
std::string XdgDownloadDir(const TXdgEnvironment& Env);
// The user's state folder, without a trailing "/": XDG_STATE_HOME when absolute, else "~/.local/state".
std::string XdgStateDir(const TXdgEnvironment& Env);

} // namespace platform
