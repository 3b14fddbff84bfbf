// A Win32 file handle closed when it goes. Only the Windows implementations of the platform layer include
// this (after platform/win32/WindowsApi.h).
#pragma once

#include "platform/win32/WindowsApi.h"

namespace platform::win32 {

class TFileHandle {
public:
    explicit TFileHandle(HANDLE Handle) : FHandle(Handle) {}
    ~TFileHandle() {
        if (FHandle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(FHandle);
        }
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    HANDLE Get() const { return FHandle; }
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }
    // Closes now; false (with the last error kept) when the close failed.
    bool Close() {
        const HANDLE Handle = FHandle;
        FHandle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(Handle) != 0;
    }

private:
    HANDLE FHandle;
};

} // namespace platform::win32
