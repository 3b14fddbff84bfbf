// What the connections of one parallel transfer share with each other and with the thread of the call: the
// plan of the slices under one lock, the news of what has arrived, the first failure, and the stop flag that
// every connection's stop check reads. Every member may be called from any thread.
#pragma once

#include "public/ByteRanges.h"
#include "public/DownloadFailure.h"
#include "public/SlicePlan.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

struct TSliceFailure {
    TDownloadFailure Failure;
    bool WrongPart = false; // the server answered a request for a part with another part
};

class TSliceBoard {
public:
    // StopFlag is the flag the stop checks of the connections' sessions read. The plan's connections count as
    // running until each has said it Ended.
    TSliceBoard(TSlicePlan Plan, std::shared_ptr<std::atomic<bool>> StopFlag);
    TSliceBoard(const TSliceBoard&) = delete;
    TSliceBoard& operator=(const TSliceBoard&) = delete;

    // The plan's connections at the start.
    std::size_t Connections() const { return FConnections; }

    // For the connections: the plan's steps (TSlicePlan), each under the lock; Advance brings news and
    // answers the bytes that have arrived now.
    std::optional<std::size_t> Take();
    TByteRange Range(std::size_t Slice) const;
    std::uint64_t Claim(std::size_t Slice, std::uint64_t Max);
    std::uint64_t Advance(std::size_t Slice, std::uint64_t Count);
    // A connection failed: the first failure is kept, and every connection stops.
    void Fail(const TSliceFailure& Failure);
    // A connection has ended, its handles closed.
    void Ended();
    // Count more connections as running, unless none runs any more (they have ended: a failure, a stop, or
    // nothing left to fetch) or the transfer stops; true when they count.
    bool Join(std::size_t Count);

    // Every connection stops: one that waits for the server ends within the period of its stop check.
    void Stop();
    bool Stopped() const { return FStopFlag->load(std::memory_order_relaxed); }
    // Waits until the bytes that have arrived are no longer Seen, no connection runs any more, or Timeout
    // has passed; returns the bytes that have arrived.
    std::uint64_t WaitForNews(std::uint64_t Seen, std::chrono::milliseconds Timeout);
    // Waits until no connection runs any more, at most Timeout; true when none does.
    bool WaitForEnd(std::chrono::milliseconds Timeout);
    bool Running() const;

    TByteRanges Arrived() const;
    std::uint64_t ArrivedBytes() const;
    bool Complete() const;
    std::optional<TSliceFailure> Failure() const;

private:
    mutable std::mutex FMutex;
    std::condition_variable FNews;  // more bytes, or a connection ended
    std::condition_variable FEnded; // a connection ended
    TSlicePlan FPlan;
    const std::size_t FConnections;
    std::size_t FRunning;
    std::optional<TSliceFailure> FFailure;
    const std::shared_ptr<std::atomic<bool>> FStopFlag;
};
