/*
 * Registers the font carried in the resources for this process, and makes fonts of its family at a
 * layout pixel size scaled to a dpi.
 */
#include "winui/CjkFont.h"

#include "winui/Dpi.h"
#include "winui/Pictures.h"

#include <cwchar>

#ifndef KELTRIMA_EMBEDDED_FONT_FAMILY
#error "KELTRIMA_EMBEDDED_FONT_FAMILY must name the family of the embedded font"
#endif

namespace winui {

namespace {
constexpr wchar_t FontResource[] = L"KeltrimaText.otf";
} // namespace

std::wstring EmbeddedCjkFamily() {
    // The empty wide literal joined to the macro's literal makes the whole name a wide string.
    return L"" KELTRIMA_EMBEDDED_FONT_FAMILY;
}

TEmbeddedFont::TEmbeddedFont() {
    const TResourceBytes bytes = FindResourceBytes(FontResource);
    // A missing resource leaves FFont empty, so Loaded reports false.
    if (!bytes.Data)
        return;
    DWORD installed = 0;
    FFont.Reset(::AddFontMemResourceEx(const_cast<void*>(bytes.Data), static_cast<DWORD>(bytes.Size), nullptr,
                                       &installed));
}

TFontHandle YaheiFont(int pixelSize, int dpi, bool bold) {
    LOGFONTW font{};
    // A negative height asks for the character height rather than the cell height.
    font.lfHeight = -Scale(pixelSize, dpi); // the em, not the cell
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_TT_PRECIS;
    font.lfQuality = CLEARTYPE_QUALITY;
    const std::wstring family = EmbeddedCjkFamily();
    // At most LF_FACESIZE - 1 characters are copied, and the zeroed LOGFONTW keeps the last one 0,
    // so a long name is still terminated.
    std::wcsncpy(font.lfFaceName, family.c_str(), LF_FACESIZE - 1);
    return TFontHandle(::CreateFontIndirectW(&font));
}

} // namespace winui
