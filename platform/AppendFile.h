// A file that lines are appended to, held against other writers while it is open: the daily log's file.
// Failures leave the system's code as the last error code (platform/LastError.h).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class TAppendFile {
public:
    enum TSharing {
        Exclusive, // no other writer may hold the file meanwhile (a log file this writer has just made)
        Shared,    // other writers that share it may hold it too (an existing log file)
    };

    TAppendFile() = default;
    ~TAppendFile();
    TAppendFile(const TAppendFile&) = delete;
    TAppendFile& operator=(const TAppendFile&) = delete;

    // Opens Path for appending, creating an empty file when none is there; every write goes to the file's
    // end. Fails without waiting (ERROR_LOCK_VIOLATION) while another open holds the file against this one:
    // on POSIX an advisory flock, shared or exclusive; on Windows the open's share mode (Shared lets others
    // read and write, Exclusive lets others only read). Readers that take no lock are never kept out.
    bool Open(const std::string& Path, TSharing Sharing);
    bool IsOpen() const { return FHandle != -1; }
    // Writes all the bytes, handed to the system at once (a short write is a failure).
    bool Append(const std::string& Bytes);
    void Close();

private:
    std::intptr_t FHandle = -1; // the file descriptor, or the Windows HANDLE; -1 when closed
};

} // namespace platform
