// The main window's effects on the world outside the program, gathered in one value without toolkit types, so
// that tests can replace them: the two mirror addresses, the maker's key and publisher, the default save
// folder, the log, the connection test, the shell and the end of the process.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/Publisher.h"
#include "platform/Signature.h"

struct TMainEffects {
    // Full addresses of the installer on the two mirrors: the "电信" line first, then the "联通" line.
    std::string MirrorDX;
    std::string MirrorLT;
    // The maker's public key: with one, a download is complete (and the Install picture shows) only when the
    // installer's signature holds; none checks nothing.
    std::optional<platform::TEd25519Key> InstallerKey;
    // The maker's pinned publisher (the Windows program's): with one, a download is complete only when the
    // installer carries the publisher's Authenticode signature; none checks nothing.
    std::optional<platform::TPublisherPin> InstallerPublisher;
    // The folder to save into until the user picks another, ending in a delimiter; made when the window is
    // first shown. Empty: none.
    std::string DefaultSaveDir;
    // Takes the window's log lines (the transfer's failure and error reports); the program binds it to its
    // log writer. Lines are dropped when it is empty.
    std::function<void(const std::string& Line)> WriteLog;
    // True when the machine can reach the mirrors.
    std::function<bool()> IsOnline;
    // Opens a local file with the desktop's default action (the installer); true when it was started.
    std::function<bool(const std::string& Path)> OpenFile;
    // Opens a web address in the user's browser; true when it was started.
    std::function<bool(const std::string& Address)> OpenAddress;
    // Ends the process at once; the program's own version does not return.
    std::function<void()> KillProcess;
};

// The program's own effects for the two mirror addresses, as far as they need no toolkit: the connection
// test asks the platform for a network, except when both mirrors live on the loopback interface (reaching
// them needs none), and the end of the process is immediate, with exit code -1. The shell's two openers, the
// default save folder, the key, the publisher and the log are the caller's to fill in.
TMainEffects SystemEffects(const std::string& MirrorDX, const std::string& MirrorLT);
