/*
 * Decides where the program keeps its log and its downloads: beside the program when it runs
 * unpacked from a writable folder, otherwise under the user's state and download folders.
 * CurrentFolderContext gathers the platform's folders into a context. IsInstalledProgram looks in
 * that context for the front end's marker file. DecideDataFolders tries each place in turn, making
 * the folders it needs and recording every log folder that refused.
 */
#include "appcore/f_DataFolders.h"

#include "appcore/ProgramConstants.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/UserFolders.h"

#include <cstring>

namespace {

// Appends the platform's delimiter unless the path already ends in one of PathDelimiters. An empty
// path stays empty, so callers can still test the result for emptiness.
std::string WithDelimiter(std::string Dir) {
    if (!Dir.empty() && std::strchr(platform::PathDelimiters, Dir.back()) == nullptr) {
        Dir += platform::PathDelim;
    }
    return Dir;
}

// Makes the folder with its parents; true when it is a folder this process may create files in.
bool MakeWritableFolder(const std::string& Dir) {
    return platform::ForceDirectories(Dir) && platform::IsWritableFolder(Dir);
}

} // namespace

TFolderContext CurrentFolderContext(const std::string& InstalledMarker) {
    TFolderContext Context;
    if (!platform::ExecutablePath().empty()) {
        Context.ProgramDir = platform::ExecutableDir();
    }
    Context.InstalledMarker = InstalledMarker;
    Context.UserDownloadDir = platform::UserDownloadDir();
    Context.UserStateDir = platform::UserStateDir();
    return Context;
}

bool IsInstalledProgram(const TFolderContext& Context) {
    platform::TFileAttributeData Marker;
    // Counts as installed only when both the program folder and the marker's name are known and
    // the marker exists as a file, not as a folder.
    return !Context.ProgramDir.empty() && !Context.InstalledMarker.empty() &&
           platform::GetFileAttributesEx(WithDelimiter(Context.ProgramDir) + Context.InstalledMarker,
                                         Marker) &&
           !Marker.IsDirectory;
}

TDataFolders DecideDataFolders(const TFolderContext& Context) {
    TDataFolders Result;
    const std::string ProgramDir = WithDelimiter(Context.ProgramDir);
    const bool Installed = IsInstalledProgram(Context);

    if (!ProgramDir.empty() && !Installed) {
        const std::string LogDir = ProgramDir + KLogSubFolder;
        const std::string SaveDir = ProgramDir + KSaveSubFolder;
        // Both folders must be writable beside the program. When either fails, only the log folder
        // is added to the refused list, and the user's folders are tried next.
        if (MakeWritableFolder(LogDir) && MakeWritableFolder(SaveDir)) {
            Result.Place = TFolderPlace::BesideProgram;
            Result.Reason = TFolderReason::Unpacked;
            Result.SaveDir = SaveDir;
            Result.LogDir = LogDir;
            return Result;
        }
        Result.Refused.push_back(LogDir);
    }

    if (!Context.UserStateDir.empty()) {
        const std::string LogDir = WithDelimiter(Context.UserStateDir) + KLogSubFolder;
        if (MakeWritableFolder(LogDir)) {
            Result.Place = TFolderPlace::UserFolders;
            Result.Reason = Installed ? TFolderReason::Installed : TFolderReason::ProgramDirNotWritable;
            Result.LogDir = LogDir;
            // A download folder that cannot be made shows up as a failed download, as a chosen one does.
            Result.SaveDir = Context.UserDownloadDir.empty()
                                 ? std::string()
                                 : WithDelimiter(Context.UserDownloadDir) + KSaveSubFolder;
            return Result;
        }
        Result.Refused.push_back(LogDir);
    }
    // Reached when no log folder could be made; Refused lists each log folder that was tried.
    Result.Reason = TFolderReason::NoWritableFolder;
    return Result;
}
