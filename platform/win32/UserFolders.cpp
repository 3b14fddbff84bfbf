// The user's folders over the shell's known folders: Downloads and LocalAppData.
#include "platform/win32/WindowsApi.h"

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/UserFolders.h"
#include "platform/win32/WideText.h"

namespace platform {

namespace {

std::string KnownFolder(REFKNOWNFOLDERID Id) {
    PWSTR Path = nullptr;
    std::string Result;
    if (SUCCEEDED(::SHGetKnownFolderPath(Id, KF_FLAG_DEFAULT, nullptr, &Path)) && Path != nullptr) {
        Result = win32::Narrow(Path);
    }
    ::CoTaskMemFree(Path);
    while (Result.size() > 3 && (Result.back() == '\\' || Result.back() == '/')) {
        Result.pop_back();
    }
    return Result;
}

} // namespace

std::string UserDownloadDir() {
    return KnownFolder(FOLDERID_Downloads);
}

std::string UserStateDir() {
    return KnownFolder(FOLDERID_LocalAppData);
}

bool IsWritableFolder(const std::string& Dir) {
    // Windows answers questions about rights only through an attempt: a file made and gone again.
    const DWORD Attributes = ::GetFileAttributesW(win32::WidePath(Dir).c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES || !(Attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return false;
    }
    wchar_t Probe[MAX_PATH + 1] = {};
    if (::GetTempFileNameW(win32::WidePath(Dir).c_str(), L"klt", 0, Probe) == 0) {
        return false;
    }
    ::DeleteFileW(Probe);
    return true;
}

} // namespace platform
