// The log's file over the wide Win32 calls. Windows holds a file by the share mode of its opens: the
// exclusive hold shares the file with readers only, as an exclusive flock on POSIX keeps out only those who
// lock, so that the user can read a log the program has just begun; the shared hold lets others read and
// write.
#include "platform/win32/WindowsApi.h"

#include "platform/AppendFile.h"
#include "platform/LastError.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

HANDLE AsHandle(std::intptr_t Value) {
    return reinterpret_cast<HANDLE>(Value);
}

} // namespace

TAppendFile::~TAppendFile() {
    Close();
}

bool TAppendFile::Open(const std::string& Path, TSharing Sharing) {
    Close();
    const DWORD Share = Sharing == Exclusive ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
    // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of the file.
    const HANDLE Handle = ::CreateFileW(win32::WidePath(Path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE, Share,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Handle == INVALID_HANDLE_VALUE) {
        const DWORD Error = ::GetLastError();
        SetLastError(Error == ERROR_SHARING_VIOLATION ? ERROR_LOCK_VIOLATION : static_cast<int>(Error));
        return false;
    }
    FHandle = reinterpret_cast<std::intptr_t>(Handle);
    return true;
}

bool TAppendFile::Append(const std::string& Bytes) {
    const char* Data = Bytes.data();
    std::size_t Left = Bytes.size();
    while (Left > 0) {
        const DWORD Piece = Left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(Left);
        DWORD Written = 0;
        if (!IsOpen()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        if (!::WriteFile(AsHandle(FHandle), Data, Piece, &Written, nullptr)) {
            SetLastError(static_cast<int>(::GetLastError()));
            return false;
        }
        if (Written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        Data += Written;
        Left -= Written;
    }
    return true;
}

void TAppendFile::Close() {
    if (IsOpen()) {
        ::CloseHandle(AsHandle(FHandle));
        FHandle = -1;
    }
}

} // namespace platform
