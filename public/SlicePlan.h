// The slices of one file fetched over several connections at once: which bytes each connection asks for, how
// far each has come, and what has arrived. Plain bookkeeping without threads or a lock (TSliceBoard holds
// it under its lock).
//
// At the start the missing bytes are cut into pieces: each gap into a share of the connections by its size,
// in pieces of equal size and of at least MinSlice bytes (a smaller gap is one piece). A connection takes
// the next piece nobody has taken; when none is left, it takes over the second half of what the busiest slice
// has still to fetch, provided that half holds at least MinTakeOver bytes. That slice then ends where the
// half begins, and its connection stops there.
#pragma once

#include "public/ByteRanges.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

struct TSliceSizes {
    std::uint64_t MinSlice = 0;
    std::uint64_t MinTakeOver = 0;
};

class TSlicePlan {
public:
    TSlicePlan(const TByteRanges& Arrived, std::uint64_t Length, std::size_t Connections, TSliceSizes Sizes);

    // The connections worth opening at the start: one per piece, at most Connections.
    std::size_t Connections() const { return FStartConnections; }
    // The pieces nobody has taken yet.
    std::size_t PiecesLeft() const { return FPieces.size(); }
    // A slice for a connection: the next piece, or else a half taken over; none when nothing is left that is
    // worth a connection.
    std::optional<std::size_t> Take();
    // The slice's bytes still to come: from its next byte to its end.
    TByteRange Range(std::size_t Slice) const;
    // How many bytes the slice's connection reads next, at most Max: 0 once the slice has reached its end.
    // These bytes stay the slice's (no half taken over begins before them).
    std::uint64_t Claim(std::size_t Slice, std::uint64_t Max);
    // Count bytes of the slice have been written, at its next byte.
    void Advance(std::size_t Slice, std::uint64_t Count);

    // What has arrived: the parts that had before, and what each slice has written.
    TByteRanges Arrived() const;
    std::uint64_t ArrivedBytes() const { return FArrivedBytes; }
    bool Complete() const { return FArrivedBytes == FLength; }

private:
    struct TSlice {
        std::uint64_t First = 0;   // its first byte
        std::uint64_t Next = 0;    // the first byte not written yet
        std::uint64_t Claimed = 0; // the end of the bytes its connection is reading
        std::uint64_t End = 0;     // the first byte after it
    };

    TByteRanges FBefore;
    std::uint64_t FLength;
    std::size_t FConnections;
    std::size_t FStartConnections = 0;
    TSliceSizes FSizes;
    std::deque<TByteRange> FPieces; // not taken yet, in order
    std::vector<TSlice> FSlices;
    std::uint64_t FArrivedBytes;
};
