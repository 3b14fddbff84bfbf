// Where the program keeps its downloads and its daily log.
//
// Unpacked into a folder its user can write, the program keeps both beside itself: "Keltrima/" for the
// downloads and "Keltrima/Log/" for the log. Installed (a marker file lies where an installation puts it) or
// where its folder cannot be written, it keeps them in the user's own folders (platform/UserFolders.h): the
// downloads in "Keltrima/" under the user's download folder, the log in "Keltrima/Log/" under the user's
// state folder (~/.local/state; %LOCALAPPDATA% on Windows).
#pragma once

#include <string>
#include <vector>

enum class TFolderPlace {
    BesideProgram, // "Keltrima/" beside the executable
    UserFolders,   // the user's download and state folders
    Nowhere,       // no log folder could be made and written
};

// Why the folders are where they are.
enum class TFolderReason {
    Unpacked,              // the program's own folder can be written
    Installed,             // the program lies in an installed prefix, whoever may write there
    ProgramDirNotWritable, // "Keltrima/Log/" beside the program could not be made or written
    NoWritableFolder,      // neither the program's folder nor the user's state folder will take the log
};

struct TDataFolders {
    TFolderPlace Place = TFolderPlace::Nowhere;
    TFolderReason Reason = TFolderReason::NoWritableFolder;
    // The default save folder, ending in a delimiter; made when the main window is first shown. Empty for
    // Nowhere.
    std::string SaveDir;
    // The log folder, ending in a delimiter; made and writable. Empty for Nowhere.
    std::string LogDir;
    // Log folders that were tried and could not be made or written, in the order tried.
    std::vector<std::string> Refused;
};

// What the decision looks at. The program takes it from the running process; tests give their own.
struct TFolderContext {
    // The executable's folder, ending in a delimiter; empty when it is not known.
    std::string ProgramDir;
    // The file that marks an installed program, relative to the executable's folder (for example
    // "../share/applications/<id>.desktop"); empty when the program is never installed that way.
    std::string InstalledMarker;
    // The user's download and state folders, without a trailing delimiter; empty when not known.
    std::string UserDownloadDir;
    std::string UserStateDir;
};

// The running process's context, with the front end's marker of an installed program.
TFolderContext CurrentFolderContext(const std::string& InstalledMarker);

// Decides the two folders and makes the log folder (with its parents). Never throws.
TDataFolders DecideDataFolders(const TFolderContext& Context);

// True when the executable lies in an installed prefix: the marker exists beside it.
bool IsInstalledProgram(const TFolderContext& Context);
