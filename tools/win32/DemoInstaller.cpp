// The stand-in for the maker's installer: writes "<its own path>.started" with its command line (UTF-8) and
// ends with 0. No window, no console, and nothing of the C++ library, so that it stays a few kilobytes.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    static wchar_t Path[32768];
    const wchar_t Suffix[] = L".started";
    const DWORD Length = ::GetModuleFileNameW(nullptr, Path, 32768 - sizeof(Suffix) / sizeof(wchar_t));
    if (Length == 0 || Length >= 32768 - sizeof(Suffix) / sizeof(wchar_t)) {
        return 1;
    }
    ::lstrcpyW(Path + Length, Suffix);
    const HANDLE Marker = ::CreateFileW(Path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (Marker == INVALID_HANDLE_VALUE) {
        return 1;
    }
    static char Line[3 * 32768 + 2];
    const int Size =
        ::WideCharToMultiByte(CP_UTF8, 0, ::GetCommandLineW(), -1, Line, 3 * 32768, nullptr, nullptr);
    DWORD Count = Size > 0 ? static_cast<DWORD>(Size - 1) : 0; // without the terminating zero
    Line[Count++] = '\r';
    Line[Count++] = '\n';
    DWORD Written = 0;
    const bool Done = ::WriteFile(Marker, Line, Count, &Written, nullptr) && Written == Count;
    return ::CloseHandle(Marker) && Done ? 0 : 1;
}
