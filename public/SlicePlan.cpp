/*
 * Cuts the missing bytes into pieces once, in the constructor, then hands them out as slices,
 * splits the busiest slice when no piece is left, and counts what each slice writes. A slice is an
 * index into FSlices, which only grows, so an index once taken stays valid.
 */
#include "public/SlicePlan.h"

#include <algorithm>

TSlicePlan::TSlicePlan(const TByteRanges& Arrived, std::uint64_t Length, std::size_t Connections,
                       TSliceSizes Sizes)
    : FBefore(Arrived), FLength(Length), FConnections(std::max<std::size_t>(Connections, 1)), FSizes(Sizes),
      FArrivedBytes(0) {
    FBefore.CutAt(Length);
    FArrivedBytes = FBefore.Total();
    const std::vector<TByteRange> Gaps = FBefore.Missing(Length);
    // With no gaps the loop never runs, so a Missing of 0 is never divided by.
    const std::uint64_t Missing = Length - FArrivedBytes;
    for (const TByteRange& Gap : Gaps) {
        // The gap's share of the connections, by its size (rounded), and no piece below MinSlice.
        const std::uint64_t Share =
            static_cast<std::uint64_t>(static_cast<double>(Gap.Size()) * static_cast<double>(FConnections) /
                                           static_cast<double>(Missing) +
                                       0.5);
        // Example: a 30-byte gap of 40 missing, 4 connections, MinSlice 4: Share is 3.5, cut to 3;
        // 30 / 4 is 7; so Pieces is 3.
        const std::uint64_t Pieces = std::max<std::uint64_t>(
            1, std::min<std::uint64_t>(Share, Gap.Size() / std::max<std::uint64_t>(FSizes.MinSlice, 1)));
        // Pieces of equal size; the first ones take a byte more each when the gap does not divide evenly.
        const std::uint64_t Each = Gap.Size() / Pieces, Over = Gap.Size() % Pieces;
        std::uint64_t At = Gap.First;
        // A 10-byte gap in 3 pieces: Each is 3 and Over is 1, so the sizes are 4, 3, 3.
        for (std::uint64_t i = 0; i < Pieces; ++i) {
            const std::uint64_t Size = Each + (i < Over ? 1 : 0);
            FPieces.push_back({At, At + Size});
            At += Size;
        }
    }
    FStartConnections = std::min(FConnections, FPieces.size());
}

std::optional<std::size_t> TSlicePlan::Take() {
    if (!FPieces.empty()) {
        const TByteRange Piece = FPieces.front();
        FPieces.pop_front();
        FSlices.push_back({Piece.First, Piece.First, Piece.First, Piece.End});
        return FSlices.size() - 1;
    }
    // The slice with the most bytes beyond what its connection is reading.
    TSlice* Busiest = nullptr;
    std::uint64_t Free = 0;
    for (TSlice& S : FSlices) {
        // Claimed bytes count as taken. Example: End 100, Next 40, Claimed 60 give Left 40 and
        // Half 20, so the new slice is 80 to 100.
        const std::uint64_t Left = S.End - std::max(S.Claimed, S.Next);
        if (Left > Free) {
            Free = Left;
            Busiest = &S;
        }
    }
    const std::uint64_t Half = Free / 2;
    // A Free of 1 gives a Half of 0, always below the floor of 1, so no empty slice is made.
    if (!Busiest || Half < std::max<std::uint64_t>(FSizes.MinTakeOver, 1)) {
        return std::nullopt;
    }
    const std::uint64_t From = Busiest->End - Half;
    const std::uint64_t End = Busiest->End;
    Busiest->End = From;
    FSlices.push_back({From, From, From, End});
    return FSlices.size() - 1;
}

TByteRange TSlicePlan::Range(std::size_t Slice) const {
    const TSlice& S = FSlices.at(Slice);
    return {S.Next, S.End};
}

std::uint64_t TSlicePlan::Claim(std::size_t Slice, std::uint64_t Max) {
    TSlice& S = FSlices.at(Slice);
    // Gives 0 once Next reaches End, including an End that Take has moved down.
    const std::uint64_t Count = std::min(Max, S.End - S.Next);
    S.Claimed = S.Next + Count;
    return Count;
}

void TSlicePlan::Advance(std::size_t Slice, std::uint64_t Count) {
    TSlice& S = FSlices.at(Slice);
    // Clamped to the slice's end, so FArrivedBytes never counts past it.
    Count = std::min(Count, S.End - S.Next);
    S.Next += Count;
    FArrivedBytes += Count;
}

TByteRanges TSlicePlan::Arrived() const {
    TByteRanges All = FBefore;
    for (const TSlice& S : FSlices) {
        All.Add(S.First, S.Next);
    }
    return All;
}
