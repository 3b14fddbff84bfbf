/*
 * Opens a log file for appending under a non-blocking flock, writes whole byte strings to its end
 * and closes it. Open first closes any earlier descriptor, so its lock goes with it, and every
 * failure records errno or the lock code through SetLastError.
 */
#include "platform/AppendFile.h"

#include "platform/LastError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

TAppendFile::~TAppendFile() {
    Close();
}

bool TAppendFile::Open(const std::string& Path, TSharing Sharing) {
    Close();
    // Never emptied: a file that appeared since the caller looked is appended to like any other.
    const int Fd = ::open(Path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (Fd < 0) {
        SetLastError(errno);
        return false;
    }
    // A held lock fails at once as ERROR_LOCK_VIOLATION instead of EWOULDBLOCK; a signal that
    // interrupts flock just retries it.
    while (::flock(Fd, (Sharing == Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        const int Error = errno == EWOULDBLOCK ? ERROR_LOCK_VIOLATION : errno;
        ::close(Fd);
        SetLastError(Error);
        return false;
    }
    FHandle = Fd;
    return true;
}

bool TAppendFile::Append(const std::string& Bytes) {
    const int Fd = static_cast<int>(FHandle);
    const char* Data = Bytes.data();
    std::size_t Left = Bytes.size();
    while (Left > 0) {
        const ssize_t Written = Fd < 0 ? -1 : ::write(Fd, Data, Left);
        if (Written < 0 && Fd >= 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes would loop forever, so it fails as EIO; a closed file fails as
        // EBADF.
        if (Written <= 0) {
            SetLastError(Fd < 0 ? EBADF : Written < 0 ? errno : EIO);
            return false;
        }
        Data += Written;
        Left -= static_cast<std::size_t>(Written);
    }
    return true;
}

void TAppendFile::Close() {
    if (FHandle >= 0) {
        ::close(static_cast<int>(FHandle));
        FHandle = -1;
    }
}

} // namespace platform
