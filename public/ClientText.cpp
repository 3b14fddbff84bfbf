/*
 * Holds the client's text helpers: URL percent-encoding, speed and remaining-time display, and
 * system error messages with trailing punctuation removed. EncodeURL keeps ASCII bytes as they are
 * and passes each run of non-ASCII bytes through URLEncodeUTF8.
 */
#include "public/ClientText.h"

#include "platform/LastError.h"

#include <cstdio>

namespace {

// The length of a valid UTF-8 sequence at P (with its code point), or 0 when the bytes are not one.
std::size_t Utf8Sequence(const std::string& S, std::size_t P, std::uint32_t& CodePoint) {
    const unsigned char B = static_cast<unsigned char>(S[P]);
    std::size_t Len;
    std::uint32_t Min;
    // C0, C1 and F5 and above are excluded as lead bytes. Min then rejects overlong forms: E0 80
    // 80 decodes to 0, which is below 0x800, so it fails. Surrogates fail too.
    if (B >= 0xC2 && B <= 0xDF) {
        Len = 2, CodePoint = B & 0x1Fu, Min = 0x80;
    } else if (B >= 0xE0 && B <= 0xEF) {
        Len = 3, CodePoint = B & 0x0Fu, Min = 0x800;
    } else if (B >= 0xF0 && B <= 0xF4) {
        Len = 4, CodePoint = B & 0x07u, Min = 0x10000;
    } else {
        return 0;
    }
    if (P + Len > S.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < Len; ++i) {
        const unsigned char C = static_cast<unsigned char>(S[P + i]);
        if ((C & 0xC0) != 0x80) {
            return 0;
        }
        CodePoint = (CodePoint << 6) | (C & 0x3Fu);
    }
    if (CodePoint < Min || CodePoint > 0x10FFFF || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF)) {
        return 0;
    }
    return Len;
}

} // namespace

std::string URLEncodeUTF8(const std::string& Text) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string Out;
    for (char C : Text) {
        const unsigned char U = static_cast<unsigned char>(C);
        // Encoding stops at the first NUL byte.
        if (U == 0) {
            break;
        }
        // Kept characters pass as they are, a space becomes '+', and every other byte becomes
        // upper-case %XX; for example, "é" (C3 A9) becomes "%C3%A9".
        if ((U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z') || (U >= '0' && U <= '9') || C == '!' ||
            C == '$' || C == '\'' || C == '(' || C == ')' || C == '*' || C == '-' || C == '.' || C == '@' ||
            C == '_') {
            Out += C;
        } else if (C == ' ') {
            Out += '+';
        } else {
            Out += '%';
            Out += Hex[U >> 4];
            Out += Hex[U & 15];
        }
    }
    return Out;
}

std::string EncodeURL(const std::string& Text) {
    std::string Out, Run;
    std::size_t P = 0;
    while (P < Text.size()) {
        const unsigned char B = static_cast<unsigned char>(Text[P]);
        std::uint32_t CodePoint = B;
        std::size_t Len = 1;
        if (B >= 0x80) {
            Len = Utf8Sequence(Text, P, CodePoint);
            if (Len == 0) {
                // A byte that is no character: encoded on its own, never sent raw.
                Len = 1;
                // 0x100 only pushes the invalid byte into Run to be encoded.
                CodePoint = 0x100;
            }
        }
        if (CodePoint > 0x80) {
            Run.append(Text, P, Len);
        } else {
            // An ASCII byte flushes the pending run, then is copied raw, so '/', '?' and '%' keep
            // their meaning.
            if (!Run.empty()) {
                Out += URLEncodeUTF8(Run);
                Run.clear();
            }
            Out.append(Text, P, Len);
        }
        P += Len;
    }
    if (!Run.empty()) {
        Out += URLEncodeUTF8(Run);
    }
    return Out;
}

std::string FormatSpeed(double BytesPerSecond) {
    double X = BytesPerSecond;
    // !(X >= 0) also catches NaN, not just negative values.
    if (!(X >= 0)) {
        return "--";
    }
    static const char* const Units[] = {"B", "KB", "MB", "GB", "TB", "PB"};
    int Unit = 0;
    for (int Step = 0; Step < 5; ++Step) {
        // The test is > 1024, so exactly 1024 prints "1024.00B/s" while 1536 prints "1.50KB/s".
        // Values stay in PB after five divisions.
        if (X > 1024) {
            X /= 1024;
            Unit = Step + 1;
        } else {
            break;
        }
    }
    char Buffer[400];
    std::snprintf(Buffer, sizeof Buffer, "%.2f%s/s", X, Units[Unit]);
    return Buffer;
}

std::string FormatRemainTime(std::int64_t Milliseconds) {
    if (Milliseconds < 0) {
        return "--:--:--";
    }
    const std::int64_t S = Milliseconds / 1000;
    const std::int64_t Seconds = S % 60;
    const std::int64_t M = S / 60;
    const std::int64_t Minutes = M % 60;
    const std::int64_t H = M / 60;
    const std::int64_t Hours = H % 24;
    const std::int64_t Days = H / 24;
    // 3723000 ms gives S=3723, so "01:02:03". 90061000 ms gives H=25, so Days=1 and the day text
    // is used instead of a clock.
    if (Days > 999) {
        return "大于999天...";
    }
    if (Days >= 1) {
        return std::to_string(Days) + "天 ";
    }
    char Buffer[32];
    std::snprintf(Buffer, sizeof Buffer, "%02d:%02d:%02d", static_cast<int>(Hours), static_cast<int>(Minutes),
                  static_cast<int>(Seconds));
    return Buffer;
}

std::string SystemErrorText() {
    return SystemErrorText(platform::GetLastError());
}

std::string SystemErrorText(int Code) {
    std::string Text = platform::SysErrorMessage(Code);
    for (;;) {
        // Trailing spaces, dots and the three-byte UTF-8 ideographic full stop are stripped
        // repeatedly, so "Access is denied. " becomes "Access is denied".
        if (!Text.empty() && (Text.back() == ' ' || Text.back() == '.')) {
            Text.pop_back();
        } else if (Text.size() >= 3 && Text.compare(Text.size() - 3, 3, "。") == 0) {
            Text.resize(Text.size() - 3);
        } else {
            return Text;
        }
    }
}
