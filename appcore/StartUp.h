// The program's start, for every front end: where its folders are and its log (made before anything else),
// then "an argument ends it at once, silently", then a start that no folder could take the log of, then the
// single-instance lock. What the front end does with the outcome is its own: the window and its loop, or
// the failure told in its message box.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "appcore/f_DataFolders.h"
#include "appcore/f_Logger.h"

enum class TStartOutcome {
    Run,          // no argument, the log open, the lock taken: create the main window and run the loop
    EndSilently,  // an argument, or another instance holds the lock: end at once with exit code 0
    FailedToStart // no folder took the log: tell the user (FailureMessage, FailureDetail), end with 1
};

struct TStart {
    TStartOutcome Outcome = TStartOutcome::Run;
    TDataFolders Folders;
    // For FailedToStart: the message ("程序初始化失败：" and the log writer's error) and the detail (the
    // folders that would not take the log, one a line).
    std::string FailureMessage;
    std::string FailureDetail;
    // The process's exit code for an outcome that ends it.
    int ExitCode() const { return Outcome == TStartOutcome::FailedToStart ? 1 : 0; }
};

// What the start works with; tests give their own.
struct TStartSeams {
    TFolderContext Folders;
    // Creates the global log writer in the folder given; its error text, or an empty text.
    std::function<std::string(const std::string& LogDir)> CreateLog;
    // Takes the single-instance lock of the name given: 0 taken, ERROR_ALREADY_EXISTS (183) held by another
    // instance, another code for any other failure (the program then runs as the first instance).
    std::function<int(const std::string& Name)> TakeInstanceLock;
};

// The running process's seams: its folders (with the front end's marker of an installed program),
// CreateGlobalLogger with the encoding given, and the platform's lock.
TStartSeams SystemStartSeams(const std::string& InstalledMarker, TLogEncoding Encoding = {});

// Arguments: the program's command line, its own name first (platform::CommandLineArguments).
TStart StartProgram(const std::vector<std::string>& Arguments, const TStartSeams& Seams);
