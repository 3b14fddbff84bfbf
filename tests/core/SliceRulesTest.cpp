// The rules of a parallel transfer that need no server: the set of parts that have arrived and its text in
// the state file, how the missing bytes are cut into slices and taken over, and which 206 answers can be
// the part asked for.
#include "public/Answer.h"
#include "public/ByteRanges.h"
#include "public/SlicePlan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

// Writes each range as "First+Size", separated by spaces, so every expected string gives a start
// and a length. Size is End minus First, so the half-open range {10, 20} prints as "10+10".
std::string Pieces(const std::vector<TByteRange>& Ranges) {
    std::string Out;
    for (const TByteRange& R : Ranges) {
        Out += (Out.empty() ? "" : " ") + std::to_string(R.First) + "+" + std::to_string(R.Size());
    }
    return Out;
}

// Takes every piece of the plan and returns their ranges.
std::vector<TByteRange> TakeAll(TSlicePlan& Plan, std::vector<std::size_t>* Slices = nullptr) {
    std::vector<TByteRange> Ranges;
    while (Plan.PiecesLeft() > 0) {
        const std::optional<std::size_t> Slice = Plan.Take();
        Ranges.push_back(Plan.Range(*Slice));
        if (Slices) {
            Slices->push_back(*Slice);
        }
    }
    return Ranges;
}

// Reads a slice to its end, Chunk bytes at a time.
void Fill(TSlicePlan& Plan, std::size_t Slice, std::uint64_t Chunk) {
    // Claim returns how many bytes the slice may read next, at most Chunk, and zero once the slice
    // has nothing left. Each claim is advanced in full, so no read here comes up short.
    while (const std::uint64_t Count = Plan.Claim(Slice, Chunk)) {
        Plan.Advance(Slice, Count);
    }
}

} // namespace

// Add takes half-open ranges, while Text writes inclusive "first-last" pairs in ascending order,
// joined by commas. PrefixEnd is the end of the range that starts at 0, and is 0 when no range
// starts there. In "one that bridges several", {4, 21} overlaps 0-4 and 20-24 and covers 10-14, so
// all four ranges merge into 0-24.
TEST(ByteRanges, AddMergesAndTheMissingPartsAreTheRest) {
    struct TCase {
        const char* Name;
        std::vector<TByteRange> Added;
        std::string Text;
        std::uint64_t Total, PrefixEnd;
        std::string Missing; // of [0, 100)
    };
    const TCase Cases[] = {
        {"nothing", {}, "", 0, 0, "0+100"},
        {"an empty range changes nothing", {{5, 5}}, "", 0, 0, "0+100"},
        {"the start", {{0, 40}}, "0-39", 40, 40, "40+60"},
        {"two apart, in any order", {{60, 70}, {10, 20}}, "10-19,60-69", 20, 0, "0+10 20+40 70+30"},
        {"touching ranges merge", {{0, 10}, {10, 20}}, "0-19", 20, 20, "20+80"},
        {"overlapping ranges merge", {{30, 50}, {0, 35}}, "0-49", 50, 50, "50+50"},
        {"one that bridges several", {{0, 5}, {10, 15}, {20, 25}, {4, 21}}, "0-24", 25, 25, "25+75"},
        {"the whole", {{50, 100}, {0, 50}}, "0-99", 100, 100, ""},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TByteRanges Set;
        for (const TByteRange& R : C.Added) {
            Set.Add(R.First, R.End);
        }
        EXPECT_EQ(Set.Text(), C.Text);
        EXPECT_EQ(Set.Total(), C.Total);
        EXPECT_EQ(Set.PrefixEnd(), C.PrefixEnd);
        EXPECT_EQ(Pieces(Set.Missing(100)), C.Missing);
        EXPECT_EQ(TByteRanges::Parse(C.Text), Set) << "read back from its text";
    }
    // CutAt drops every byte at or past its offset. At 25 it trims 20-29 to 20-24 and removes
    // 40-49. At 20 it removes the range that starts exactly there.
    TByteRanges Set = *TByteRanges::Parse("0-9,20-29,40-49");
    Set.CutAt(25);
    EXPECT_EQ(Set.Text(), "0-9,20-24");
    Set.CutAt(20);
    EXPECT_EQ(Set.Text(), "0-9");
}

// Parse accepts only the form Text produces. Ranges must ascend with gaps between them, because
// "0-9,10-19" would already have been merged by Add. No spaces, signs, hex or empty items are
// allowed. The last two cases are rejected because the exclusive end, or the number itself, does
// not fit in 64 bits.
TEST(ByteRanges, OnlyTheTextItWritesIsRead) {
    for (const char* Bad :
         {"-", "5", "5-", "-5", "9-5", "0-9,", ",0-9", "0-9,,20-29", "20-29,0-9", "0-9,5-19", "0-9,10-19",
          "0 - 9", "+0-9", "0x10-20", "0-18446744073709551615", "0-99999999999999999999999"}) {
        EXPECT_EQ(TByteRanges::Parse(Bad), std::nullopt) << Bad;
    }
    // Builds MaxTextRanges + 1 one-byte ranges at offsets 0, 2, 4 and so on. They are one byte
    // apart, so none of them merge, and the list holds exactly one more than the limit.
    std::string Many;
    for (std::size_t i = 0; i <= TByteRanges::MaxTextRanges; ++i) {
        Many += (i ? "," : "") + std::to_string(i * 2) + "-" + std::to_string(i * 2);
    }
    EXPECT_EQ(TByteRanges::Parse(Many), std::nullopt) << "more ranges than a state file holds";
    EXPECT_EQ(TByteRanges::Parse("5368709120-5368709129")->Total(), 10u) << "past 4 GiB";
}

// The first size in Sizes is the smallest piece a gap may be cut into. For 5 MiB over 4, three
// pieces would be about 1.67 MiB each, so only two of 2.5 MiB are made. In every case Opened is
// the smaller of the connections asked for and the pieces made. In "gaps share the connections by
// their size", the 55 MiB gap is cut into four pieces of 13.75 MiB, and the 1 MiB gap stays whole.
TEST(SlicePlan, TheMissingBytesAreCutIntoEqualSlicesOfAtLeastTheMinimum) {
    const TSliceSizes Sizes{2 * MiB, MiB};
    struct TCase {
        const char* Name;
        std::string Arrived;
        std::uint64_t Length;
        std::size_t Connections;
        std::size_t Opened;
        std::string Pieces;
    };
    const TCase Cases[] = {
        {"64 MiB over 4", "", 64 * MiB, 4, 4,
         "0+16777216 16777216+16777216 33554432+16777216 50331648+16777216"},
        {"an uneven length: the first pieces a byte longer", "", 6 * MiB + 2, 3, 3,
         "0+2097153 2097153+2097153 4194306+2097152"},
        {"no piece below the minimum", "", 5 * MiB, 4, 2, "0+2621440 2621440+2621440"},
        {"below twice the minimum: one piece", "", 4 * MiB - 1, 4, 1, "0+4194303"},
        {"one connection: one piece per gap", "0-99,200-299", 1000, 1, 1, "100+100 300+700"},
        {"gaps share the connections by their size", "1048576-9437183", 64 * MiB, 4, 4,
         "0+1048576 9437184+14417920 23855104+14417920 38273024+14417920 52690944+14417920"},
        {"more gaps than connections", "10-19,30-39,50-59", 70, 2, 2, "0+10 20+10 40+10 60+10"},
        {"nothing missing", "0-99", 100, 4, 0, ""},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // An empty Arrived text parses to the empty set, as the round trip in the first test
        // shows.
        TSlicePlan Plan(*TByteRanges::Parse(C.Arrived), C.Length, C.Connections, Sizes);
        EXPECT_EQ(Plan.Connections(), C.Opened);
        EXPECT_EQ(Pieces(TakeAll(Plan)), C.Pieces);
    }
}

TEST(SlicePlan, AConnectionThatHasFinishedTakesOverHalfOfTheBusiestRest) {
    TSlicePlan Plan(TByteRanges(), 16 * MiB, 2, TSliceSizes{2 * MiB, MiB});
    // A is the first 8 MiB and B the second. Range(A) still reads 2 MiB to 8 MiB after A advances,
    // so Range shows the slice from its read position onward and leaves out the claimed bytes.
    const std::size_t A = *Plan.Take(), B = *Plan.Take();
    Plan.Advance(A, Plan.Claim(A, 2 * MiB)); // A: 2 of its 8 MiB
    Fill(Plan, B, 256 * 1024);               // B: all of its 8 MiB
    EXPECT_EQ(Plan.Claim(B, 1), 0u) << "a finished slice reads nothing more";
    EXPECT_EQ(Plan.Claim(A, 512 * 1024), 512 * 1024u) << "A is reading its next bytes";

    // A has 6 MiB left, 5.5 MiB beyond the bytes it reads: B takes over the second half of those.
    EXPECT_EQ(Plan.Range(A), (TByteRange{2 * MiB, 8 * MiB}));
    const std::optional<std::size_t> C = Plan.Take();
    ASSERT_TRUE(C);
    // The unclaimed rest of A is 6 MiB minus 512 KiB, which is 5.5 MiB. Half of that is 2.75 MiB,
    // so C covers 5.25 MiB to 8 MiB, and Take returns it as a new slice even though no planned
    // piece was left.
    const std::uint64_t Half = (6 * MiB - 512 * 1024) / 2;
    EXPECT_EQ(Plan.Range(*C), (TByteRange{8 * MiB - Half, 8 * MiB}));
    EXPECT_EQ(Plan.Range(A), (TByteRange{2 * MiB, 8 * MiB - Half})) << "A now ends where C begins";

    Fill(Plan, A, 256 * 1024);
    Fill(Plan, *C, 256 * 1024);
    EXPECT_TRUE(Plan.Complete());
    // Once A and C are filled, the three slices together cover the whole 16 MiB with no gap.
    EXPECT_EQ(Plan.Arrived().Text(), "0-" + std::to_string(16 * MiB - 1));
    EXPECT_EQ(Plan.Take(), std::nullopt) << "nothing left";
}

TEST(SlicePlan, NoTakeOverOfLessThanTheMinimumOrOfBytesBeingRead) {
    TSlicePlan Plan(TByteRanges(), 4 * MiB, 2, TSliceSizes{2 * MiB, MiB});
    const std::size_t A = *Plan.Take(), B = *Plan.Take();
    Fill(Plan, B, MiB);
    // A has 2 MiB left, but reads 1 MiB of them now: the 1 MiB beyond gives halves below the minimum.
    EXPECT_EQ(Plan.Claim(A, MiB), MiB);
    EXPECT_EQ(Plan.Take(), std::nullopt);
    // Only the 512 KiB actually advanced counts as arrived, so the set shows 0-524287 next to B's
    // 2 MiB.
    Plan.Advance(A, MiB / 2); // a read may bring fewer bytes than it claimed
    EXPECT_EQ(Plan.Arrived().Text(),
              "0-524287," + std::to_string(2 * MiB) + "-" + std::to_string(4 * MiB - 1));
    EXPECT_EQ(Plan.ArrivedBytes(), 2 * MiB + MiB / 2);
    EXPECT_FALSE(Plan.Complete());
}

TEST(SlicePlan, WhatArrivedBeforeCounts) {
    // The 40 missing bytes in each of 10-49 and 60-99 give 80 bytes over 4 connections. That is 20
    // per piece, which is above the minimum of 10, so each gap is cut in two.
    TSlicePlan Plan(*TByteRanges::Parse("0-9,50-59"), 100, 4, TSliceSizes{10, 5});
    EXPECT_EQ(Plan.ArrivedBytes(), 20u);
    std::vector<std::size_t> Slices;
    EXPECT_EQ(Pieces(TakeAll(Plan, &Slices)), "10+20 30+20 60+20 80+20");
    for (const std::size_t Slice : Slices) {
        // Chunks of 7 do not divide 20, so each slice ends on a shorter claim. The arrived set
        // still ends exactly at byte 99.
        Fill(Plan, Slice, 7);
    }
    EXPECT_TRUE(Plan.Complete());
    EXPECT_EQ(Plan.Arrived().Text(), "0-99");
}

TEST(PartAnswer, OnlyTheBytesAskedOfTheSameFile) {
    // Builds a 206 answer with the given Content-Range and Content-Length and leaves every other
    // field at its default.
    const auto Answer = [](std::optional<platform::http::TContentRange> Range, std::uint64_t Length) {
        TAnswer A;
        A.Status = 206;
        A.Range = Range;
        A.Facts.Length = Length;
        return A;
    };
    const TByteRange Asked{100, 200};
    struct TCase {
        const char* Name;
        TAnswer Answer;
        std::optional<TFailureKind> Fault;
    };
    using K = TFailureKind;
    // PartFault takes the answer, the half-open range asked for and the file's length. {100, 200}
    // must come back as the inclusive Content-Range 100-199 of 1000. A Content-Length of 0 is
    // treated as absent. Wrong bytes give RangeMismatch. A different or unknown complete length,
    // or a Content-Length other than 100, gives SizeMismatch.
    const TCase Cases[] = {
        {"exactly the range", Answer(platform::http::TContentRange{100, 199, 1000}, 100), std::nullopt},
        {"no Content-Length", Answer(platform::http::TContentRange{100, 199, 1000}, 0), std::nullopt},
        {"no Content-Range", Answer(std::nullopt, 100), K::RangeMismatch},
        {"another start", Answer(platform::http::TContentRange{101, 200, 1000}, 100), K::RangeMismatch},
        {"to the end of the file", Answer(platform::http::TContentRange{100, 999, 1000}, 900),
         K::RangeMismatch},
        {"less than asked", Answer(platform::http::TContentRange{100, 150, 1000}, 51), K::RangeMismatch},
        {"another complete length", Answer(platform::http::TContentRange{100, 199, 1001}, 100),
         K::SizeMismatch},
        {"an unknown complete length", Answer(platform::http::TContentRange{100, 199, std::nullopt}, 100),
         K::SizeMismatch},
        {"a Content-Length other than the range's", Answer(platform::http::TContentRange{100, 199, 1000}, 99),
         K::SizeMismatch},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(PartFault(C.Answer, Asked, 1000), C.Fault);
    }

    TAnswer First;
    // The aggregate fields are Length, LastModified and ETag, in that order, as the changes below
    // show.
    First.Facts = TEntityFacts{1000, 45000.5, "\"v1\""};
    First.ContentType = "application/octet-stream";
    TAnswer Same = First;
    Same.Facts.Length = 100; // a part's own length
    EXPECT_TRUE(SameFileAs(Same, First));
    // SameFileAs ignores Length, but any change to ETag, including clearing it, to LastModified
    // (even by 1/86400) or to ContentType makes the answers differ.
    for (const auto& Change : std::vector<void (*)(TAnswer&)>{
             [](TAnswer& A) { A.Facts.ETag = "\"v2\""; }, [](TAnswer& A) { A.Facts.ETag.clear(); },
             [](TAnswer& A) { A.Facts.LastModified += 1.0 / 86400; },
             [](TAnswer& A) { A.ContentType = "application/x-msdownload"; }}) {
        TAnswer Other = First;
        Change(Other);
        EXPECT_FALSE(SameFileAs(Other, First));
    }
}
