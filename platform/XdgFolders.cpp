#include "platform/XdgFolders.h"

#include <cstdlib>
#include <fstream>
#include <optional>

#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

bool IsAbsolute(const std::string& Path) {
    return !Path.empty() && Path.front() == '/';
}

std::string WithoutSlash(std::string Dir) {
    while (Dir.size() > 1 && Dir.back() == '/') {
        Dir.pop_back();
    }
    return Dir;
}

// The value of one double-quoted shell word as xdg-user-dirs writes it: backslash escapes the next
// character. Nothing when the text is not such a word.
std::optional<std::string> Unquote(const std::string& Text) {
    if (Text.size() < 2 || Text.front() != '"' || Text.back() != '"') {
        return std::nullopt;
    }
    std::string Value;
    for (std::size_t i = 1; i + 1 < Text.size(); ++i) {
        if (Text[i] == '\\' && i + 2 < Text.size()) {
            ++i;
        } else if (Text[i] == '"') {
            return std::nullopt;
        }
        Value += Text[i];
    }
    return Value;
}

// XDG_DOWNLOAD_DIR of a user-dirs.dirs file: "$HOME/..." or an absolute path; the last line wins, as when
// the shell reads the file. Nothing when the file has no usable line.
std::optional<std::string> DownloadDirOfUserDirs(const std::string& File, const std::string& Home) {
    std::ifstream In(File);
    const std::string Key = "XDG_DOWNLOAD_DIR=";
    std::optional<std::string> Found;
    std::string Line;
    while (std::getline(In, Line)) {
        const std::size_t Start = Line.find_first_not_of(" \t");
        if (Start == std::string::npos || Line.compare(Start, Key.size(), Key) != 0) {
            continue;
        }
        std::string Word = Line.substr(Start + Key.size());
        Word.erase(Word.find_last_not_of(" \t\r") + 1);
        const auto Value = Unquote(Word);
        if (!Value) {
            continue;
        }
        if (Value->rfind("$HOME", 0) == 0 && (Value->size() == 5 || (*Value)[5] == '/')) {
            Found = Home + Value->substr(5);
        } else if (IsAbsolute(*Value)) {
            Found = *Value;
        }
    }
    return Found;
}

} // namespace

TXdgEnvironment CurrentXdgEnvironment() {
    TXdgEnvironment Env;
    Env.GetEnv = [](const std::string& Name) {
        const char* Value = std::getenv(Name.c_str());
        return Value != nullptr ? std::string(Value) : std::string();
    };
    if (const passwd* Account = ::getpwuid(::getuid()); Account != nullptr && Account->pw_dir != nullptr) {
        Env.AccountHome = Account->pw_dir;
    }
    return Env;
}

std::string XdgHome(const TXdgEnvironment& Env) {
    const std::string Home = Env.GetEnv("HOME");
    if (IsAbsolute(Home)) {
        return WithoutSlash(Home);
    }
    return IsAbsolute(Env.AccountHome) ? WithoutSlash(Env.AccountHome) : std::string();
}

std::string XdgDownloadDir(const TXdgEnvironment& Env) {
    const std::string Home = XdgHome(Env);
    if (Home.empty()) {
        return std::string();
    }
    const std::string ConfigHome = Env.GetEnv("XDG_CONFIG_HOME");
    const std::string Config = IsAbsolute(ConfigHome) ? WithoutSlash(ConfigHome) : Home + "/.config";
    if (const auto FromFile = DownloadDirOfUserDirs(Config + "/user-dirs.dirs", Home)) {
        return WithoutSlash(*FromFile);
    }
    const std::string FromEnv = Env.GetEnv("XDG_DOWNLOAD_DIR");
    return IsAbsolute(FromEnv) ? WithoutSlash(FromEnv) : Home + "/Downloads";
}

std::string XdgStateDir(const TXdgEnvironment& Env) {
    const std::string StateHome = Env.GetEnv("XDG_STATE_HOME");
    if (IsAbsolute(StateHome)) {
        return WithoutSlash(StateHome);
    }
    const std::string Home = XdgHome(Env);
    return Home.empty() ? std::string() : Home + "/.local/state";
}

} // namespace platform
