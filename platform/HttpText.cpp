/*
 * Parses header text with no state kept between calls: SplitHeaderLine underlies FindHeader and
 * FramingOf, which both pass over lines starting with "HTTP/", and ParseLength is the digit reader
 * behind ParseContentLength and, through ReadNumber, ParseContentRange. ParseLength,
 * ParseContentLength and ParseContentRange leave their output untouched when they return false.
 */
#include "platform/HttpText.h"

#include "platform/Text.h"

namespace platform::http {

namespace {

// Reads digits at Pos into Value (at most 19 of them); false when there is none or too many.
bool ReadNumber(const std::string& S, std::string::size_type& Pos, std::uint64_t& Value) {
    const std::string::size_type Begin = Pos;
    while (Pos < S.size() && S[Pos] >= '0' && S[Pos] <= '9') {
        ++Pos;
    }
    // Digits are consumed even past 19, so "12345678901234567890" moves Pos to its end and then
    // fails in ParseLength.
    return Pos > Begin && ParseLength(S.substr(Begin, Pos - Begin), Value);
}

} // namespace

bool ParseStatusLine(const std::string& Line, int& Code, std::string& Reason) {
    if (Line.compare(0, 5, "HTTP/") != 0) {
        return false;
    }
    Code = 0;
    Reason.clear();
    const std::string::size_type Sp = Line.find(' ');
    if (Sp == std::string::npos) {
        // A status line with no blank, such as "HTTP/1.1", counts as read, with code 0 and an
        // empty reason.
        return true;
    }
    std::string::size_type P = Sp + 1;
    // The cap keeps Code under 1000000: "HTTP/1.1 1234567 X" stops at 123456, and the reason
    // becomes "7 X".
    while (P < Line.size() && Line[P] >= '0' && Line[P] <= '9' && Code < 100000) {
        Code = Code * 10 + (Line[P] - '0');
        ++P;
    }
    if (P < Line.size() && Line[P] == ' ') {
        ++P;
    }
    Reason = Line.substr(P);
    return true;
}

bool SplitHeaderLine(const std::string& Line, std::string& Name, std::string& Value) {
    const std::string::size_type Colon = Line.find(':');
    if (Colon == std::string::npos) {
        return false;
    }
    Name = TrimBlanks(Line.substr(0, Colon));
    Value = TrimBlanks(Line.substr(Colon + 1));
    return true;
}

std::optional<std::string> FindHeader(const std::vector<std::string>& Lines, const std::string& Name) {
    for (const std::string& Line : Lines) {
        std::string LineName, Value;
        if (Line.compare(0, 5, "HTTP/") != 0 && SplitHeaderLine(Line, LineName, Value) &&
            SameText(LineName, Name)) {
            return Value;
        }
    }
    return std::nullopt;
}

bool ParseLength(const std::string& Text, std::uint64_t& Value) {
    // Nineteen digits stay below 2^64 (the largest, 9999999999999999999, is about 1.0e19 against
    // 1.8e19), so N cannot overflow.
    if (Text.empty() || Text.size() > 19) {
        return false;
    }
    std::uint64_t N = 0;
    for (const char C : Text) {
        if (C < '0' || C > '9') {
            return false;
        }
        N = N * 10 + static_cast<std::uint64_t>(C - '0');
    }
    Value = N;
    return true;
}

bool ParseContentLength(const std::string& Text, std::uint64_t& Value) {
    std::optional<std::uint64_t> First;
    std::string::size_type Pos = 0;
    for (;;) {
        const std::string::size_type Comma = Text.find(',', Pos);
        std::uint64_t Item = 0;
        // For the last item Comma is npos and the substring runs to the end; an empty item, as in
        // "42,", fails ParseLength.
        if (!ParseLength(TrimBlanks(Text.substr(Pos, Comma - Pos)), Item) || (First && *First != Item)) {
            return false;
        }
        First = Item;
        if (Comma == std::string::npos) {
            break;
        }
        Pos = Comma + 1;
    }
    Value = *First;
    return true;
}

TBodyFraming FramingOf(const std::vector<std::string>& Lines, std::optional<std::uint64_t>& Length) {
    Length.reset();
    bool Invalid = false;
    bool Coded = false;
    std::string LastCoding;
    for (const std::string& Line : Lines) {
        std::string Name, Value;
        if (Line.compare(0, 5, "HTTP/") == 0 || !SplitHeaderLine(Line, Name, Value)) {
            continue;
        }
        if (SameText(Name, "Transfer-Encoding")) {
            const std::string::size_type Comma = Value.rfind(',');
            const std::string Coding =
                TrimBlanks(Comma == std::string::npos ? Value : Value.substr(Comma + 1));
            // Only each line's last coding counts, and a later line's replaces it: "gzip, chunked"
            // gives chunked; a line whose last item is empty keeps the earlier coding.
            LastCoding = Coding.empty() ? LastCoding : Coding;
            Coded = Coded || !Coding.empty();
        } else if (SameText(Name, "Content-Length")) {
            std::uint64_t Item = 0;
            Invalid = Invalid || !ParseContentLength(Value, Item) || (Length && *Length != Item);
            Length = Item;
        }
    }
    // Invalid is checked first, so a bad Content-Length spoils even a chunked body; with a coding,
    // Length still holds the announced length.
    if (Invalid) {
        Length.reset();
        return TBodyFraming::Invalid;
    }
    if (Coded) {
        // Any other last coding leaves the end to the connection, whatever length was announced.
        return SameText(LastCoding, "chunked") ? TBodyFraming::Chunked : TBodyFraming::Connection;
    }
    return Length ? TBodyFraming::Length : TBodyFraming::Connection;
}

bool IsEncoded(const std::string& ContentEncoding) {
    std::string::size_type Pos = 0;
    for (;;) {
        const std::string::size_type Comma = ContentEncoding.find(',', Pos);
        const std::string Coding = TrimBlanks(ContentEncoding.substr(Pos, Comma - Pos));
        // An empty item or "identity" is passed over: ", Identity" gives false, "identity, gzip"
        // true.
        if (!Coding.empty() && !SameText(Coding, "identity")) {
            return true;
        }
        if (Comma == std::string::npos) {
            return false;
        }
        Pos = Comma + 1;
    }
}

bool ParseContentRange(const std::string& Text, TContentRange& Range) {
    const std::string S = TrimBlanks(Text);
    if (S.compare(0, 6, "bytes ") != 0) {
        return false;
    }
    std::string::size_type P = 6;
    TContentRange R;
    // Example: "bytes 0-99/200" gives First 0, Last 99, Complete 200; "bytes 5-4/9" fails on Last
    // < First.
    if (!ReadNumber(S, P, R.First) || P >= S.size() || S[P++] != '-' || !ReadNumber(S, P, R.Last) ||
        P >= S.size() || S[P++] != '/' || R.Last < R.First) {
        return false;
    }
    // Only a rest of exactly "*" leaves Complete none; otherwise the rest must be digits alone,
    // above Last, so "bytes 0-99/99" fails.
    if (S.compare(P, std::string::npos, "*") != 0) {
        std::uint64_t Complete = 0;
        if (!ReadNumber(S, P, Complete) || P != S.size() || Complete <= R.Last) {
            return false;
        }
        R.Complete = Complete;
    }
    Range = R;
    return true;
}

bool IsHtmlMediaType(const std::string& ContentType) {
    // find gives npos without a semicolon and substr then takes the whole value, so both
    // "Text/HTML; charset=utf-8" and "text/html" are true.
    return SameText(TrimBlanks(ContentType.substr(0, ContentType.find(';'))), "text/html");
}

} // namespace platform::http
