/*
 * Converts UTF-8 text to code page 936 bytes by way of UTF-16, since WideCharToMultiByte takes
 * wide input.
 */
#include "winforms/CodePage936.h"

#include "platform/win32/WideText.h"
#include "winui/Win32.h"

std::string ToCodePage936(const std::string& Utf8) {
    const std::wstring Wide = platform::win32::Widen(Utf8);
    if (Wide.empty()) {
        return std::string();
    }
    const int WideLength = static_cast<int>(Wide.size());
    // The first call, with no buffer, only measures; the second writes exactly that many bytes.
    const int Length = ::WideCharToMultiByte(936, 0, Wide.data(), WideLength, nullptr, 0, nullptr, nullptr);
    std::string Bytes(static_cast<std::size_t>(Length > 0 ? Length : 0), '\0');
    if (Length > 0) {
        ::WideCharToMultiByte(936, 0, Wide.data(), WideLength, Bytes.data(), Length, nullptr, nullptr);
    }
    return Bytes;
}
