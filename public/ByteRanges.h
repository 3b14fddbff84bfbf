// Which parts of a file have arrived: a set of byte ranges, kept in order and merged, with the text form the
// state file holds ("0-1048575,4194304-5242879": HTTP's first and last byte positions of each range).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A range of bytes [First, End): End is the first byte after it.
struct TByteRange {
    std::uint64_t First = 0;
    std::uint64_t End = 0;

    std::uint64_t Size() const { return End - First; }
    bool operator==(const TByteRange& Other) const = default;
};

class TByteRanges {
public:
    TByteRanges() = default;
    // The bytes [0, End), or nothing when End is 0.
    static TByteRanges Prefix(std::uint64_t End);

    // Adds [First, End), merging it with the ranges it overlaps or touches; an empty range changes nothing.
    void Add(std::uint64_t First, std::uint64_t End);
    // Drops every byte from Size on.
    void CutAt(std::uint64_t Size);

    const std::vector<TByteRange>& Ranges() const { return FRanges; }
    bool Empty() const { return FRanges.empty(); }
    // The number of bytes in the set.
    std::uint64_t Total() const;
    // The end of the range that starts at byte 0 (0 when byte 0 is not in the set).
    std::uint64_t PrefixEnd() const;
    // The end of the last range (0 for none).
    std::uint64_t End() const;
    // The ranges of [0, Length) that are not in the set, in order.
    std::vector<TByteRange> Missing(std::uint64_t Length) const;

    // "a-b,c-d" with each range's first and last byte; "" for none.
    std::string Text() const;
    // The set of a text of that form: ranges in ascending order that neither overlap nor touch (the form
    // Text writes); none for anything else (at most MaxTextRanges ranges).
    static std::optional<TByteRanges> Parse(const std::string& Text);
    static constexpr std::size_t MaxTextRanges = 4096;

    bool operator==(const TByteRanges& Other) const = default;

private:
    std::vector<TByteRange> FRanges; // in order, neither overlapping nor touching, none empty
};
