/*
 * Keeps the set of arrived bytes as a sorted vector of half-open ranges, with no two ranges
 * overlapping or touching. Add merges each new range in place, and CutAt trims the set to a file
 * size. Total, PrefixEnd, End and Missing are derived from the vector by a single pass or a look
 * at one end. Text writes each range as inclusive "first-last" positions, and Parse accepts only
 * that exact form, so parsing what Text wrote gives back the same set.
 */
#include "public/ByteRanges.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// A decimal number of digits alone (no sign, no blank) from At, up to Stop; false when there is none or it
// does not fit.
bool ReadNumber(const std::string& Text, std::size_t& At, char Stop, std::uint64_t& Value) {
    // find returns npos when Stop is absent, and min clamps that to the text's end, so the last
    // number runs to the end. For example, in "10-20" with At=3 and Stop ',', End is 5.
    const std::size_t End = std::min(Text.find(Stop, At), Text.size());
    const char* First = Text.data() + At;
    const char* Last = Text.data() + End;
    if (First == Last) {
        return false;
    }
    const auto [Ptr, Error] = std::from_chars(First, Last, Value);
    // Ptr != Last rejects trailing non-digits such as "12a"; from_chars itself refuses a sign, a
    // blank and any value above 2^64-1.
    if (Error != std::errc() || Ptr != Last) {
        return false;
    }
    // At is left on the Stop character (or the end), so the caller checks what follows.
    At = End;
    return true;
}

} // namespace

TByteRanges TByteRanges::Prefix(std::uint64_t End) {
    TByteRanges Set;
    Set.Add(0, End);
    return Set;
}

void TByteRanges::Add(std::uint64_t First, std::uint64_t End) {
    if (First >= End) {
        return;
    }
    // The first range that ends at or after First: it and those after it up to End merge with the new one.
    auto From = std::lower_bound(FRanges.begin(), FRanges.end(), First,
                                 [](const TByteRange& R, std::uint64_t Value) { return R.End < Value; });
    auto To = From;
    // Touching ranges merge too, because of <=. With {[0,10),[20,30)}, Add(10,20) finds From at
    // [0,10) (its End 10 is not below 10), absorbs both ranges and leaves [0,30).
    while (To != FRanges.end() && To->First <= End) {
        First = std::min(First, To->First);
        End = std::max(End, To->End);
        ++To;
    }
    From = FRanges.erase(From, To);
    // erase returns the position the merged range belongs at, which keeps the vector sorted.
    FRanges.insert(From, TByteRange{First, End});
}

void TByteRanges::CutAt(std::uint64_t Size) {
    // Ranges lying wholly at or past Size are dropped, and only the last survivor can still cross
    // Size.
    while (!FRanges.empty() && FRanges.back().First >= Size) {
        FRanges.pop_back();
    }
    if (!FRanges.empty()) {
        FRanges.back().End = std::min(FRanges.back().End, Size);
    }
}

std::uint64_t TByteRanges::Total() const {
    std::uint64_t Sum = 0;
    for (const TByteRange& R : FRanges) {
        Sum += R.Size();
    }
    return Sum;
}

std::uint64_t TByteRanges::PrefixEnd() const {
    return !FRanges.empty() && FRanges.front().First == 0 ? FRanges.front().End : 0;
}

std::uint64_t TByteRanges::End() const {
    return FRanges.empty() ? 0 : FRanges.back().End;
}

std::vector<TByteRange> TByteRanges::Missing(std::uint64_t Length) const {
    std::vector<TByteRange> Gaps;
    std::uint64_t At = 0;
    for (const TByteRange& R : FRanges) {
        // With {[0,10),[20,30)} and Length 25, the loop yields [10,20); At then reaches 30, so no
        // final gap is added.
        if (R.First >= Length) {
            break;
        }
        if (R.First > At) {
            Gaps.push_back({At, R.First});
        }
        At = std::max(At, R.End);
    }
    if (At < Length) {
        Gaps.push_back({At, Length});
    }
    return Gaps;
}

std::string TByteRanges::Text() const {
    std::string Out;
    for (const TByteRange& R : FRanges) {
        if (!Out.empty()) {
            Out += ',';
        }
        // End - 1 because the text holds the last byte, so [0,1048576) becomes "0-1048575".
        Out += std::to_string(R.First) + "-" + std::to_string(R.End - 1);
    }
    return Out;
}

std::optional<TByteRanges> TByteRanges::Parse(const std::string& Text) {
    TByteRanges Set;
    std::size_t At = 0;
    while (At < Text.size()) {
        std::uint64_t First = 0, Last = 0;
        // A Last of 2^64-1 is refused because Last + 1 would wrap to 0.
        if (!ReadNumber(Text, At, '-', First) || At >= Text.size() || Text[At] != '-' ||
            !ReadNumber(Text, ++At, ',', Last) || Last < First ||
            Last == std::numeric_limits<std::uint64_t>::max()) {
            return std::nullopt;
        }
        // Ascending, and apart from the range before: the form Text writes, nothing else.
        if ((!Set.FRanges.empty() && First <= Set.FRanges.back().End) ||
            Set.FRanges.size() == MaxTextRanges) {
            return std::nullopt;
        }
        Set.FRanges.push_back({First, Last + 1});
        // This steps over the comma; a comma that was the final character means no range follows
        // it.
        if (At < Text.size() && ++At == Text.size()) {
            return std::nullopt; // a trailing comma
        }
    }
    return Set;
}
