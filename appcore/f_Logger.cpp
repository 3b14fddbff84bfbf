/*
 * Builds each log line from one clock reading, under a recursive lock. Write cuts the message and
 * shows it in the optional echo; for non-negative levels it passes the message to WriteToFile.
 * WriteToFile names the file on first use, reopens it for every line and appends the encoded line.
 * The free helpers format the stamp, tag, line and file name, and can also be used alone.
 */
#include "appcore/f_Logger.h"

#include "appcore/ProgramConstants.h"
#include "appcore/Texts.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"
#include "platform/Process.h"
#include "platform/Text.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace {

// Raises the file's failure with the system's last error code.
[[noreturn]] void RaiseFileError(const char* What, const std::string& Path) {
    // The message is the fixed text followed by the path; the system's error code is read at once,
    // before other calls can change it.
    throw std::system_error(platform::GetLastError(), std::system_category(), What + Path);
}

// The name without its folder and its extension (from the last "." of the name).
std::string BaseName(const std::string& ProgramFile) {
    const std::string Name = platform::ExtractFileName(ProgramFile);
    // Example: "keltrima.bin" gives "keltrima", "a.b.c" gives "a.b", and a name whose only dot
    // leads, such as ".log", is kept whole.
    const std::string::size_type Dot = Name.find_last_of('.');
    return Dot == std::string::npos || Dot == 0 ? Name : Name.substr(0, Dot);
}

std::string TwoDigits(unsigned Value) {
    char Text[8];
    // The remainder limits larger values to two digits, so 123 prints "23" and the text always
    // fits the buffer.
    std::snprintf(Text, sizeof Text, "%02u", Value % 100u);
    return Text;
}

std::string TimeOfDay(const platform::TSystemTime& When) {
    char Text[16];
    std::snprintf(Text, sizeof Text, "%02u:%02u:%02u.%03u", When.Hour % 100u, When.Minute % 100u,
                  When.Second % 100u, When.Milliseconds % 1000u);
    return Text;
}

std::string Date(const platform::TSystemTime& When, const char* Separator) {
    char Year[8];
    // Years past 9999 keep their last four digits; smaller years are padded with zeros.
    std::snprintf(Year, sizeof Year, "%04u", When.Year % 10000u);
    return Year + std::string(Separator) + TwoDigits(When.Month) + Separator + TwoDigits(When.Day);
}

} // namespace

const char* LogLevelTag(std::int32_t Level) {
    switch (Level) {
    case llInformation:
        return "[Information] ";
    case llNotice:
        return "[Notice] ";
    case llWarning:
        return "[Warning] ";
    case llError:
        return "[Error] ";
    default:
        return "";
    }
}

std::string LogLine(const platform::TSystemTime& When, std::int32_t Level, const std::string& Message) {
    return TimeOfDay(When) + " " + LogLevelTag(Level) + Message + "\r\n";
}

std::string LogFileName(const std::string& ProgramName, const platform::TSystemTime& When) {
    return ProgramName + "_" + Date(When, "") + ".log";
}

std::string LogEchoStamp(const platform::TSystemTime& When) {
    return Date(When, "/") + " " + TimeOfDay(When);
}

TLogger::TLogger(std::unique_ptr<ILogEcho> Echo, const std::string& Folder, const std::string& ProgramFile,
                 TLogEncoding Encoding)
    : FEcho(std::move(Echo)), FEncoding(std::move(Encoding)) {
    const std::string Program = ProgramFile.empty() ? platform::ExecutablePath() : ProgramFile;
    FProgramName = BaseName(Program);

    // A Folder of only blanks or control characters counts as empty and selects the default
    // folder.
    if (platform::TrimBlanksAndControls(Folder).empty()) {
        std::string Dir = platform::ExtractFilePath(Program);
        // Adds a delimiter only when the program's path part does not already end in one.
        if (!Dir.empty() && std::strchr(platform::PathDelimiters, Dir.back()) == nullptr) {
            Dir += platform::PathDelim;
        }
        FFolder = Dir + KLogSubFolder;
    } else {
        // Used as given: without a trailing delimiter the file name is glued to the last component.
        FFolder = Folder;
    }

    // A folder that cannot be made throws, so a constructed logger always had its folder made.
    if (!platform::ForceDirectories(FFolder)) {
        throw std::runtime_error(KTextLogFolderError);
    }
}

TLogger::~TLogger() = default;

std::string TLogger::GetFileName() const {
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    return FFileName;
}

void TLogger::Write(const std::string& Message, std::int32_t LogLevel) {
    const std::lock_guard<std::recursive_mutex> Guard(FLock);
    // One reading serves the echo's stamp, the file's name and the line's time, so all three
    // agree.
    const platform::TSystemTime When = Now();
    // A zero byte ends the message; the line still gets its end.
    const std::string Cut = Message.substr(0, Message.find('\0'));

    if (FEcho) {
        // An exception from the echo leaves Write here, before the file is touched.
        FEcho->Show(LogEchoStamp(When), Cut, LogLevel);
    }
    if (LogLevel < 0) {
        return;
    }
    WriteToFile(When, Cut, LogLevel);
}

void TLogger::WriteToFile(const platform::TSystemTime& When, const std::string& Message,
                          std::int32_t LogLevel) {
    // The name comes from the first line's date and is then kept, so one logger writes one file
    // even past midnight.
    if (FFileName.empty()) {
        FFileName = LogFileName(FProgramName, When);
    }
    const std::string Path = FFolder + FFileName;
    // Checked before opening, because opening creates the file and would change the answer.
    const bool Existed = platform::PathExists(Path);

    // Closing first means a failed open leaves no handle from the previous line.
    FFile.Close();
    // A file created here is ours alone until the next line; an existing one is shared with other writers.
    if (!FFile.Open(Path, Existed ? platform::TAppendFile::Shared : platform::TAppendFile::Exclusive)) {
        RaiseFileError(platform::GetLastError() == platform::ERROR_LOCK_VIOLATION ? KTextLogHeld
                                                                                  : KTextLogCannotOpen,
                       Path);
    }
    const std::string Line = LogLine(When, LogLevel, Message);
    // The encoding, when set, converts the whole line including its CR LF.
    if (!FFile.Append(FEncoding ? FEncoding(Line) : Line)) {
        const int Error = platform::GetLastError();
        FFile.Close();
        // Close may overwrite the system's last error, so the append's code is put back for
        // RaiseFileError to report.
        platform::SetLastError(Error);
        RaiseFileError(KTextLogCannotWrite, Path);
    }
}
