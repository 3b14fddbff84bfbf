/*
 * Wraps one POSIX descriptor: OpenForWrite creates or opens the name without following a link and
 * keeps it only as a single-named regular file, and every write goes through pwrite at an explicit
 * offset. FPosition is the position that Write advances and SeekToEnd or SetEnd move;
 * FWriteBackFrom trails it, marking where the next sync_file_range starts once a write-back step
 * is set. Failures go through SetLastError.
 */
#include "platform/File.h"

#include "platform/LastError.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Lets each failure path set the last error and return false in one statement.
bool Fail(int Code) {
    SetLastError(Code);
    return false;
}

// Opens Path without following a link at it; Created tells whether this call made the file.
int OpenNoFollow(const std::string& Path, int Flags, bool& Created) {
    Created = false;
    // The exclusive create comes first, so Created is true only when this call made the file;
    // three rounds bound a race with a name that keeps vanishing between the opens, which then
    // fails with ENOENT.
    for (int Attempt = 0; Attempt < 3; ++Attempt) {
        // With O_EXCL a link at Path fails with EEXIST; the second open then refuses it with ELOOP.
        int Fd = ::open(Path.c_str(), Flags | O_CREAT | O_EXCL, 0666);
        if (Fd >= 0) {
            Created = true;
            return Fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
        Fd = ::open(Path.c_str(), Flags);
        if (Fd >= 0 || errno != ENOENT) {
            return Fd;
        }
        // Removed between the two opens: try again.
    }
    return -1;
}

} // namespace

bool TFile::OpenForWrite(const std::string& Path, TCreation Creation) {
    Close();
    // Not blocking: opening a pipe for writing would otherwise wait for a reader. Not emptied yet either:
    // only a file found to be ours is.
    const int Fd = OpenNoFollow(Path, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, FCreated);
    if (Fd < 0) {
        return Fail(errno);
    }
    struct stat St {};
    if (::fstat(Fd, &St) != 0) {
        const int Error = errno;
        ::close(Fd);
        return Fail(Error);
    }
    // The error is picked in this order: a folder gives EISDIR, then any extra link EMLINK, and
    // anything else that is not regular EINVAL.
    if (!S_ISREG(St.st_mode) || St.st_nlink > 1) {
        // Another file's second name, a pipe or a device: not ours to write.
        ::close(Fd);
        return Fail(S_ISDIR(St.st_mode) ? EISDIR : St.st_nlink > 1 ? EMLINK : EINVAL);
    }
    ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
    // Blocking is restored before any write; only CreateAlways on a file that has bytes calls
    // ftruncate, so an empty or freshly made file is left as it is.
    if (Creation == CreateAlways && St.st_size > 0 && ::ftruncate(Fd, 0) != 0) {
        const int Error = errno;
        ::close(Fd);
        return Fail(Error);
    }
    FHandle = Fd;
    FPosition = 0;
    FWriteBackFrom = 0;
    return true;
}

bool TFile::TryLock() {
    if (FHandle < 0) {
        return Fail(EBADF);
    }
    while (::flock(FHandle, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return Fail(errno);
        }
    }
    return true;
}

bool TFile::IsAt(const std::string& Path) const {
    struct stat Open {
    }, Named{};
    // lstat, not stat: a symbolic link at Path is compared as itself, so a link to this file is
    // not this file.
    return FHandle >= 0 && ::fstat(FHandle, &Open) == 0 && ::lstat(Path.c_str(), &Named) == 0 &&
           Open.st_dev == Named.st_dev && Open.st_ino == Named.st_ino;
}

std::int64_t TFile::Size() const {
    struct stat St {};
    if (FHandle < 0 || ::fstat(FHandle, &St) != 0) {
        SetLastError(FHandle < 0 ? EBADF : errno);
        return -1;
    }
    return static_cast<std::int64_t>(St.st_size);
}

std::int64_t TFile::SeekToEnd() {
    const off_t Pos = FHandle < 0 ? -1 : ::lseek(FHandle, 0, SEEK_END);
    if (Pos < 0) {
        SetLastError(FHandle < 0 ? EBADF : errno);
        return -1;
    }
    // Bytes before the new position count as already written back, so the step counts only what is
    // written from here on.
    FPosition = FWriteBackFrom = static_cast<std::int64_t>(Pos);
    return FPosition;
}

bool TFile::SetEnd(std::int64_t Size) {
    if (FHandle < 0) {
        return Fail(EBADF);
    }
    if (Size < 0) {
        return Fail(EINVAL);
    }
    if (::ftruncate(FHandle, static_cast<off_t>(Size)) != 0 ||
        ::lseek(FHandle, static_cast<off_t>(Size), SEEK_SET) < 0) {
        return Fail(errno);
    }
    FPosition = FWriteBackFrom = Size;
    return true;
}

bool TFile::Write(const void* Data, std::size_t Count) {
    if (!WriteAt(Data, Count, FPosition)) {
        return false;
    }
    // Example with a step of 1048576: writes totaling 1048576 bytes from position 0 start the
    // write-back of bytes 0 to 1048575 and move FWriteBackFrom to 1048576.
    FPosition += static_cast<std::int64_t>(Count);
    if (FWriteBackStep > 0 && FPosition - FWriteBackFrom >= static_cast<std::int64_t>(FWriteBackStep)) {
        // Only starts the write-back of these bytes; a failure shows in the final flush.
        StartWriteBack(FWriteBackFrom, FPosition - FWriteBackFrom);
        FWriteBackFrom = FPosition;
    }
    return true;
}

bool TFile::WriteAt(const void* Data, std::size_t Count, std::int64_t Offset) const {
    const char* P = static_cast<const char*>(Data);
    while (Count > 0) {
        // pwrite leaves the descriptor's offset alone, which lets WriteAt be const and run from
        // several threads.
        const ssize_t Done = FHandle < 0 ? -1 : ::pwrite(FHandle, P, Count, static_cast<off_t>(Offset));
        if (Done < 0) {
            if (FHandle >= 0 && errno == EINTR) {
                continue;
            }
            return Fail(FHandle < 0 ? EBADF : errno);
        }
        if (Done == 0) {
            return Fail(ENOSPC);
        }
        P += Done;
        Count -= static_cast<std::size_t>(Done);
        Offset += Done;
    }
    return true;
}

bool TFile::AllowHoles() const {
    return FHandle >= 0 || Fail(EBADF);
}

void TFile::StartWriteBack(std::int64_t Offset, std::int64_t Length) const {
    // sync_file_range with Length 0 covers everything from Offset to the file's end;
    // SYNC_FILE_RANGE_WRITE only starts the writes, and its result is ignored.
    if (FHandle >= 0 && Offset >= 0 && Length >= 0) {
        ::sync_file_range(FHandle, Offset, Length, SYNC_FILE_RANGE_WRITE);
    }
}

bool TFile::Flush() const {
    if (FHandle < 0) {
        return Fail(EBADF);
    }
    while (::fdatasync(FHandle) != 0) {
        if (errno != EINTR) {
            return Fail(errno);
        }
    }
    return true;
}

bool TFile::SetWriteTime(TDateTime Time) {
    timespec Times[2];
    if (!DateTimeToUnixTime(Time, Times[1])) {
        return Fail(EINVAL);
    }
    Times[0] = Times[1];
    if (FHandle < 0 || ::futimens(FHandle, Times) != 0) {
        return Fail(FHandle < 0 ? EBADF : errno);
    }
    return true;
}

bool TFile::Close() {
    if (FHandle < 0) {
        return true;
    }
    // The handle is marked closed before close runs, so a failed close is never retried on a
    // descriptor number that may already be reused.
    if (::close(std::exchange(FHandle, -1)) != 0) {
        return Fail(errno);
    }
    return true;
}

} // namespace platform
