// The user's folders on POSIX by the XDG rules: the home, the download folder of xdg-user-dirs in its
// variations, and the state folder, over an environment the test gives.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/UserFolders.h"
#include "platform/XdgFolders.h"
#include "tests/support/TempDir.h"

namespace {

// Each case gives one environment and files, and expects one state folder and one download folder.
// Every string passes through `here` first, which turns the case's "@" into its own temporary
// folder.
TEST(XdgFoldersTest, TheUsersFoldersFollowTheXdgVariables) {
    struct TCase {
        const char* What;
        std::map<std::string, std::string> Env;   // added to HOME; "@" stands for the case's folder
        std::map<std::string, std::string> Files; // below the case's folder
        std::string State;                        // "@" stands for the case's folder
        std::string Download;                     // empty: none (and no account's home either)
    };
    // The cases cover the defaults, absolute and relative XDG_STATE_HOME, the parsing of
    // user-dirs.dirs (quoting, escapes, the "$HOME" prefix, comments, the last line winning,
    // XDG_CONFIG_HOME taking precedence), the environment fallback, and a missing or relative
    // HOME. A case with an empty Download also gets no account home, so its state folder can come
    // only from an absolute XDG_STATE_HOME.
    const std::vector<TCase> cases = {
        {"the defaults", {}, {}, "@/home/.local/state", "@/home/Downloads"},
        {"an absolute XDG_STATE_HOME", {{"XDG_STATE_HOME", "@/state/"}}, {}, "@/state", "@/home/Downloads"},
        {"a relative XDG_STATE_HOME is ignored",
         {{"XDG_STATE_HOME", "state"}},
         {},
         "@/home/.local/state",
         "@/home/Downloads"},
        {"the download folder of user-dirs.dirs",
         {},
         {{"home/.config/user-dirs.dirs",
           "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
           "XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n"}},
         "@/home/.local/state",
         "@/home/下载"},
        {"user-dirs.dirs in XDG_CONFIG_HOME, an absolute folder, the last line winning",
         {{"XDG_CONFIG_HOME", "@/config"}},
         {{"config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/first\"\n  XDG_DOWNLOAD_DIR=\"@/dl/\"  \n"},
          {"home/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/not this one\"\n"}},
         "@/home/.local/state",
         "@/dl"},
        {"escaped characters",
         {},
         {{"home/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/a \\\"b\\\" \\$c\"\n"}},
         "@/home/.local/state",
         "@/home/a \"b\" $c"},
        {"\"$HOME/\" is the home itself",
         {},
         {{"home/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/\"\n"}},
         "@/home/.local/state",
         "@/home"},
        {"so is \"$HOME\"",
         {},
         {{"home/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME\"\n"}},
         "@/home/.local/state",
         "@/home"},
        {"lines the format does not allow are skipped: then the environment",
         {{"XDG_DOWNLOAD_DIR", "@/from-env"}},
         {{"home/.config/user-dirs.dirs",
           "XDG_DOWNLOAD_DIR=$HOME/unquoted\nXDG_DOWNLOAD_DIR=\"relative\"\nXDG_DOWNLOAD_DIR=\"$HOMEWORK/"
           "x\"\n"
           "#XDG_DOWNLOAD_DIR=\"$HOME/comment\"\nXDG_DOWNLOAD_DIR=\"$HOME/open\n"}},
         "@/home/.local/state",
         "@/from-env"},
        {"a relative XDG_DOWNLOAD_DIR in the environment is ignored",
         {{"XDG_DOWNLOAD_DIR", "from-env"}},
         {},
         "@/home/.local/state",
         "@/home/Downloads"},
        {"no HOME: the account's home", {{"HOME", ""}}, {}, "@/account/.local/state", "@/account/Downloads"},
        {"a relative HOME: the account's home",
         {{"HOME", "home"}},
         {},
         "@/account/.local/state",
         "@/account/Downloads"},
        {"no home at all: no download folder, and only an absolute XDG_STATE_HOME",
         {{"HOME", ""}, {"XDG_STATE_HOME", "@/state"}},
         {},
         "@/state",
         ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case in a world of its own.
        testsupport::TTempDir world;
        // Only the first "@" is replaced, which is enough because each string in the table holds
        // at most one. For example, "@/home/下载" becomes the world's path followed by "/home/下载".
        const auto here = [&world](std::string Text) {
            if (const auto at = Text.find('@'); at != std::string::npos) {
                Text.replace(at, 1, world.Path());
            }
            return Text;
        };
        // HOME defaults to the world's "home" folder, and a case entry overrides it. An empty
        // value acts as an unset HOME, because GetEnv below answers "" both for a missing name and
        // for an empty one.
        std::map<std::string, std::string> env{{"HOME", world.File("home")}};
        for (const auto& [name, value] : c.Env) {
            env[name] = here(value);
        }
        for (const auto& [name, content] : c.Files) {
            world.Write(name, here(content));
        }
        platform::TXdgEnvironment xdg;
        // The lambda captures env by copy, so it stays valid inside xdg for both calls below.
        xdg.GetEnv = [env](const std::string& Name) {
            const auto found = env.find(Name);
            return found == env.end() ? std::string() : found->second;
        };
        // An account home is given only when a download folder is expected. The last case
        // therefore leaves both the HOME variable and the account home empty, and expects
        // XdgDownloadDir to return "".
        xdg.AccountHome = c.Download.empty() ? std::string() : world.File("account");
        EXPECT_EQ(platform::XdgStateDir(xdg), here(c.State));
        // An empty expectation is compared as "" directly rather than through `here`.
        EXPECT_EQ(platform::XdgDownloadDir(xdg), c.Download.empty() ? std::string() : here(c.Download));
    }
}

// These are the process's own folders, taken from its real environment. Beyond being absolute,
// each must also lack a trailing slash, matching the "@/state/" case above, which expects
// "@/state".
TEST(XdgFoldersTest, TheProcessesOwnFoldersAreAbsolute) {
    for (const std::string& folder : {platform::UserDownloadDir(), platform::UserStateDir()}) {
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(folder.front(), '/') << folder;
        EXPECT_NE(folder.back(), '/') << folder;
    }
}

} // namespace
