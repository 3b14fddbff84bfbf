// keltrima-demo-installer.exe: a small Windows program that stands in for the maker's installer (what the
// demo mirrors serve, so that Install really starts a program) and, in the tests, for the web browser too.
//
// With KELTRIMA_STANDIN_RECORD naming a file, it appends one line there, in UTF-8, and ends: its own path, a
// tab, and its arguments, each after a tab ("C:\...\Keltrima（山东）（完整安装包）.exe" when started as the
// installer; the address when started as the browser). Without it, it says in a small window what it is.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// after <windows.h>, which it needs
#include <shellapi.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& Text) {
    if (Text.empty()) {
        return {};
    }
    const int Size = static_cast<int>(Text.size());
    std::string Bytes(static_cast<std::size_t>(
                          ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, nullptr, 0, nullptr, nullptr)),
                      '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, Text.data(), Size, Bytes.data(), static_cast<int>(Bytes.size()),
                          nullptr, nullptr);
    return Bytes;
}

std::wstring OwnPath() {
    std::wstring Path(32768, L'\0');
    Path.resize(::GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size())));
    return Path;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int Count = 0;
    LPWSTR* Arguments = ::CommandLineToArgvW(::GetCommandLineW(), &Count);
    std::string Line = Utf8(OwnPath());
    for (int I = 1; Arguments != nullptr && I < Count; ++I) {
        Line += "\t" + Utf8(Arguments[I]);
    }
    ::LocalFree(Arguments);

    wchar_t Record[32768] = L"";
    if (::GetEnvironmentVariableW(L"KELTRIMA_STANDIN_RECORD", Record, 32768) > 0) {
        const HANDLE File = ::CreateFileW(Record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (File == INVALID_HANDLE_VALUE) {
            return 1;
        }
        Line += "\n";
        DWORD Written = 0;
        const BOOL Done = ::WriteFile(File, Line.data(), static_cast<DWORD>(Line.size()), &Written, nullptr);
        ::CloseHandle(File);
        return Done && Written == Line.size() ? 0 : 1;
    }
    ::MessageBoxW(nullptr,
                  L"Keltrima (Shandong), full installation package: a demo.\n\n"
                  L"The download assistant fetched this file whole and started it.",
                  L"Keltrima installer (demo)", MB_OK | MB_ICONINFORMATION);
    return 0;
}
