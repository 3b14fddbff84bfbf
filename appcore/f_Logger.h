// The log writer: time-stamped, levelled lines appended to a daily-named file in a fixed folder beside the
// program, each message optionally echoed into a display control of the front end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/AppendFile.h"
#include "platform/DateTime.h"
#include "platform/LocalTime.h"

// Level tags put before the message in the file; 4 and above have none, below 0 is shown only.
enum TLogLevel : std::int32_t {
    llInformation = 0,
    llNotice = 1,
    llWarning = 2,
    llError = 3,
};

// Where a front end shows the log's messages: a display control. The program attaches none.
class ILogEcho {
public:
    virtual ~ILogEcho() = default;
    // Shows one message of any level; Stamp is the date and time "yyyy/mm/dd hh:nn:ss.zzz". May raise (a
    // control of a kind it cannot serve: KTextLogContainerError and the control's class name); the message
    // is then not written to the file either.
    virtual void Show(const std::string& Stamp, const std::string& Message, std::int32_t Level) = 0;
};

// Turns a line (UTF-8) into the bytes the file takes: code page 936 for a Windows front end; unchanged when
// empty.
using TLogEncoding = std::function<std::string(const std::string& Line)>;

// Appends one line per message to "<program>_<yyyymmdd>.log" in its folder.
//
// Every line goes to the operating system by its own write while the file is open, so a line survives an
// abrupt end of the process. The file is opened anew for every line: a file that this writer has just
// created is held exclusively until the next line reopens it shared, and a file held against it by another
// open makes Write raise (platform/AppendFile.h).
class TLogger {
public:
    // Echo may be null. An empty Folder (after trimming blanks and control characters) means
    // "Keltrima/Log/" beside the program; any other Folder is used as given, so it should end with a
    // delimiter. ProgramFile names the program whose base name starts the log file's name and whose folder
    // holds the default log folder; empty means the running executable. Raises
    // std::runtime_error(KTextLogFolderError) when the folder cannot be created.
    explicit TLogger(std::unique_ptr<ILogEcho> Echo, const std::string& Folder,
                     const std::string& ProgramFile = {}, TLogEncoding Encoding = {});
    virtual ~TLogger();

    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    // Shows Message in the echo, then (for Level >= 0) appends the line
    // "hh:nn:ss.zzz" + " " + tag + Message + CR LF. A message is cut at its first zero byte; the line end
    // stays. Raises std::system_error when the file cannot be opened or written, and whatever the echo raises
    // (then nothing is written). The logger holds no file after a failure, and the next Write tries again.
    void Write(const std::string& Message, std::int32_t LogLevel = llInformation);

    const std::string& GetFolder() const { return FFolder; }
    // Empty until the first line goes to the file; fixed from then on, also past midnight.
    std::string GetFileName() const;

protected:
    // The clock of the time stamps and of the file's date (local time); tests replace it.
    virtual platform::TSystemTime Now() const { return platform::LocalNow(); }

private:
    void WriteToFile(const platform::TSystemTime& When, const std::string& Message, std::int32_t LogLevel);

    mutable std::recursive_mutex FLock;
    platform::TAppendFile FFile;
    std::unique_ptr<ILogEcho> FEcho;
    TLogEncoding FEncoding;
    std::string FFolder;
    std::string FFileName;
    std::string FProgramName; // the program file's name without its extension
};

// The pieces of a log line and a log file's name.
// The level's tag ("[Information] " ... "[Error] "; none for 4 and above).
const char* LogLevelTag(std::int32_t Level);
// "hh:nn:ss.zzz [Tag] Message" and CR LF.
std::string LogLine(const platform::TSystemTime& When, std::int32_t Level, const std::string& Message);
// "<ProgramName>_yyyymmdd.log".
std::string LogFileName(const std::string& ProgramName, const platform::TSystemTime& When);
// "yyyy/mm/dd hh:nn:ss.zzz": the time an echo shows before a message.
std::string LogEchoStamp(const platform::TSystemTime& When);
