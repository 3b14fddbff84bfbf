// windriver.exe: drives and watches the windows of another Win32 program, for tests under Wine and for
// screenshots. It reads one command a line on standard input (arguments separated by tabs, UTF-8) and
// answers each with one line ("ok ...", or "error ..."), "list" with several lines ending in "end". Given
// arguments, it runs them as one command and ends (exit status 0 for "ok").
//
//   wait TITLE [MS]            a visible top-level window of this title: "ok HWND L T R B" (screen rect)
//   wait-class CLASS [MS]      a visible top-level window of this class: "ok HWND L T R B"
//   find HWND TEXT             the first window below HWND whose text is TEXT: "ok HWND L T R B"
//   list HWND                  every window below HWND: "child HWND CLASS L T R B VISIBLE TEXT" lines, "end"
//   text HWND                  its window text (WM_GETTEXT): "ok TEXT"
//   checked HWND               BM_GETCHECK: "ok 0|1"
//   click HWND                 posts BM_CLICK (posted, so that a modal window it opens does not block)
//   close HWND                 posts WM_CLOSE
//   state HWND                 "ok VISIBLE ICONIC ENABLED" (0 or 1 each)
//   rect HWND                  "ok L T R B"
//   dpi HWND                   "ok DPI"
//   uistate HWND               WM_QUERYUISTATE: "ok FOCUSHIDDEN ACCELHIDDEN" (0 or 1 each)
//   focus HWND                 the window that has the keyboard focus in HWND's thread: "ok HWND" (0: none)
//   pixel X Y                  the screen's colour at the point: "ok RRGGBB" (hexadecimal)
//   mouse X Y                  moves the mouse pointer to the screen point
//   key VK...                  presses and releases the keys (virtual-key codes, decimal) in turn
//   drag X Y DX DY [right]     presses the left (or right) mouse button at the screen point, moves it by DX,
//                              DY in steps and releases it there
//   capture HWND|0 FILE        the screen within the window's rect (0: the whole screen) as PNG, or as BMP
//                              when FILE ends in ".bmp"
//   quit
// HWND is hexadecimal, as the answers give it. In the texts of the answers a line end is written as "\r" and
// "\n" (a backslash and a letter), so that every answer stays one line.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// after <windows.h>, which they need
#include <shellapi.h>
#include <wincodec.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::string& text) {
    if (text.empty())
        return {};
    std::wstring wide(static_cast<std::size_t>(::MultiByteToWideChar(
                          CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0)),
                      L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          static_cast<int>(wide.size()));
    return wide;
}

std::string Narrow(const std::wstring& text) {
    if (text.empty())
        return {};
    std::string narrow(
        static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                       nullptr, 0, nullptr, nullptr)),
        '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                          static_cast<int>(narrow.size()), nullptr, nullptr);
    return narrow;
}

std::string Hex(HWND window) {
    char text[32];
    std::snprintf(text, sizeof(text), "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    return text;
}

HWND ParseWindow(const std::string& text) {
    return reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::strtoull(text.c_str(), nullptr, 16)));
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    const LRESULT length = ::SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                          reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = L"";
    ::GetClassNameW(window, name, 256);
    return name;
}

// A window's text for an answer line: CR and LF as "\r" and "\n".
std::string AnswerText(HWND window) {
    std::string text;
    for (const char c : Narrow(WindowText(window)))
        text += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return text;
}

std::string RectText(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    std::ostringstream out;
    out << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom;
    return out.str();
}

struct TSearch {
    std::wstring Title;
    bool ByClass;
    HWND Found = nullptr;
};

BOOL CALLBACK MatchTopLevel(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TSearch*>(data);
    if (!::IsWindowVisible(window))
        return TRUE;
    if ((search->ByClass ? ClassOf(window) : WindowText(window)) == search->Title) {
        search->Found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> Descendants(HWND window) {
    std::vector<HWND> children;
    ::EnumChildWindows(window, &CollectChild, reinterpret_cast<LPARAM>(&children));
    return children;
}

std::string Wait(const std::wstring& name, bool byClass, DWORD timeout) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        TSearch search{name, byClass};
        ::EnumWindows(&MatchTopLevel, reinterpret_cast<LPARAM>(&search));
        if (search.Found)
            return "ok " + Hex(search.Found) + " " + RectText(search.Found);
        if (::GetTickCount() - start > timeout)
            return "error timeout";
        ::Sleep(20);
    }
}

void PressKey(WORD key) {
    INPUT inputs[2]{};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = key;
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
    ::Sleep(30);
}

// A mouse event at the screen point (absolute coordinates on the primary screen).
void SendMouse(int x, int y, DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = ::MulDiv(x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = ::MulDiv(y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    ::SendInput(1, &input, sizeof(INPUT));
    ::Sleep(30);
}

// The screen's pixels within rect as a PNG file (a BMP file for a name ending in ".bmp").
std::string Capture(const RECT& rect, const std::wstring& file) {
    const bool bmp = file.size() > 4 && _wcsicmp(file.c_str() + file.size() - 4, L".bmp") == 0;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return "error empty rectangle";
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    const HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    ::GdiFlush();

    std::string answer = "error encoding";
    IWICImagingFactory* factory = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICStream* stream = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    IWICBitmap* source = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateStream(&stream)) &&
        SUCCEEDED(stream->InitializeFromFilename(file.c_str(), GENERIC_WRITE)) &&
        SUCCEEDED(factory->CreateEncoder(bmp ? GUID_ContainerFormatBmp : GUID_ContainerFormatPng, nullptr,
                                         &encoder)) &&
        SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
        SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
        SUCCEEDED(factory->CreateBitmapFromMemory(static_cast<UINT>(width), static_cast<UINT>(height),
                                                  GUID_WICPixelFormat32bppBGR, static_cast<UINT>(width * 4),
                                                  static_cast<UINT>(width * height * 4),
                                                  static_cast<BYTE*>(bits), &source)) &&
        SUCCEEDED(frame->WriteSource(source, nullptr)) && SUCCEEDED(frame->Commit()) &&
        SUCCEEDED(encoder->Commit())) {
        answer = "ok " + std::to_string(width) + " " + std::to_string(height);
    }
    for (IUnknown* object : std::initializer_list<IUnknown*>{source, frame, encoder, stream, factory})
        if (object)
            object->Release();
    ::DeleteObject(bitmap);
    return answer;
}

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, '\t'))
        parts.push_back(part);
    return parts;
}

std::string Run(const std::vector<std::string>& a) {
    const auto need = [&a](std::size_t count) { return a.size() >= count; };
    const std::string& command = a.empty() ? std::string() : a[0];
    if (command == "wait" && need(2))
        return Wait(Wide(a[1]), false, need(3) ? std::stoul(a[2]) : 10000);
    if (command == "wait-class" && need(2))
        return Wait(Wide(a[1]), true, need(3) ? std::stoul(a[2]) : 10000);
    if (command == "find" && need(3)) {
        const std::wstring text = Wide(a[2]);
        for (const HWND child : Descendants(ParseWindow(a[1])))
            if (WindowText(child) == text)
                return "ok " + Hex(child) + " " + RectText(child);
        return "error none";
    }
    if (command == "list" && need(2)) {
        std::ostringstream out;
        for (const HWND child : Descendants(ParseWindow(a[1])))
            out << "child " << Hex(child) << ' ' << Narrow(ClassOf(child)) << ' ' << RectText(child) << ' '
                << (::IsWindowVisible(child) ? 1 : 0) << ' ' << AnswerText(child) << '\n';
        return out.str() + "end";
    }
    if (command == "text" && need(2))
        return "ok " + AnswerText(ParseWindow(a[1]));
    if (command == "checked" && need(2))
        return "ok " +
               std::to_string(::SendMessageW(ParseWindow(a[1]), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0);
    if (command == "click" && need(2))
        return ::PostMessageW(ParseWindow(a[1]), BM_CLICK, 0, 0) ? "ok" : "error post";
    if (command == "close" && need(2))
        return ::PostMessageW(ParseWindow(a[1]), WM_CLOSE, 0, 0) ? "ok" : "error post";
    if (command == "state" && need(2)) {
        const HWND window = ParseWindow(a[1]);
        if (!::IsWindow(window))
            return "error gone";
        return "ok " + std::to_string(::IsWindowVisible(window) ? 1 : 0) + " " +
               std::to_string(::IsIconic(window) ? 1 : 0) + " " +
               std::to_string(::IsWindowEnabled(window) ? 1 : 0);
    }
    if (command == "rect" && need(2))
        return "ok " + RectText(ParseWindow(a[1]));
    if (command == "dpi" && need(2))
        return "ok " + std::to_string(::GetDpiForWindow(ParseWindow(a[1])));
    if (command == "uistate" && need(2)) {
        const LRESULT state = ::SendMessageW(ParseWindow(a[1]), WM_QUERYUISTATE, 0, 0);
        return "ok " + std::to_string((state & UISF_HIDEFOCUS) ? 1 : 0) + " " +
               std::to_string((state & UISF_HIDEACCEL) ? 1 : 0);
    }
    if (command == "focus" && need(2)) {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        ::GetGUIThreadInfo(::GetWindowThreadProcessId(ParseWindow(a[1]), nullptr), &info);
        return "ok " + Hex(info.hwndFocus);
    }
    if (command == "pixel" && need(3)) {
        const HDC screen = ::GetDC(nullptr);
        const COLORREF color = ::GetPixel(screen, std::stoi(a[1]), std::stoi(a[2]));
        ::ReleaseDC(nullptr, screen);
        char text[16];
        std::snprintf(text, sizeof(text), "%02X%02X%02X", GetRValue(color), GetGValue(color),
                      GetBValue(color));
        return std::string("ok ") + text;
    }
    if (command == "mouse" && need(3))
        return ::SetCursorPos(std::stoi(a[1]), std::stoi(a[2])) ? "ok" : "error cursor";
    if (command == "key" && need(2)) {
        for (std::size_t i = 1; i < a.size(); ++i)
            PressKey(static_cast<WORD>(std::stoul(a[i])));
        return "ok";
    }
    if (command == "drag" && need(5)) {
        const bool right = need(6) && a[5] == "right";
        const int x = std::stoi(a[1]), y = std::stoi(a[2]), dx = std::stoi(a[3]), dy = std::stoi(a[4]);
        SendMouse(x, y, 0);
        SendMouse(x, y, right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
        for (int step = 1; step <= 10; ++step)
            SendMouse(x + dx * step / 10, y + dy * step / 10, 0);
        SendMouse(x + dx, y + dy, right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
        return "ok";
    }
    if (command == "capture" && need(3)) {
        const HWND window = ParseWindow(a[1]);
        RECT rect{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        if (window)
            ::GetWindowRect(window, &rect);
        return Capture(rect, Wide(a[2]));
    }
    return "error unknown command";
}

} // namespace

int main() {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Screen pixels and window rectangles as they are, whatever the dpi.
    ::SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide && i < count; ++i)
        arguments.push_back(Narrow(wide[i]));
    ::LocalFree(wide);
    if (!arguments.empty()) {
        const std::string answer = Run(arguments);
        std::cout << answer << std::endl;
        return answer.rfind("ok", 0) == 0 ? 0 : 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "quit")
            break;
        std::cout << Run(Split(line)) << std::endl;
    }
    return 0;
}
