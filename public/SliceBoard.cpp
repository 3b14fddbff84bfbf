/*
 * Shares one slice plan among a download's connection threads and a thread that waits on them; the
 * plan, the running count and the first failure are each read and changed only under one mutex.
 * Threads Take slices, Claim and Advance through them and call Ended when they stop. Advance wakes
 * FNews, and Ended wakes both condition variables. A waiter polls WaitForNews for progress and
 * WaitForEnd for the last runner. Stop only sets the shared atomic flag, taking no lock.
 */
#include "public/SliceBoard.h"

#include <utility>

// The running count starts at the plan's connection count, so those connections count as running
// before any has started.
TSliceBoard::TSliceBoard(TSlicePlan Plan, std::shared_ptr<std::atomic<bool>> StopFlag)
    : FPlan(std::move(Plan)), FConnections(FPlan.Connections()), FRunning(FConnections),
      FStopFlag(std::move(StopFlag)) {}

std::optional<std::size_t> TSliceBoard::Take() {
    const std::lock_guard<std::mutex> Lock(FMutex);
    return FPlan.Take();
}

TByteRange TSliceBoard::Range(std::size_t Slice) const {
    const std::lock_guard<std::mutex> Lock(FMutex);
    return FPlan.Range(Slice);
}

std::uint64_t TSliceBoard::Claim(std::size_t Slice, std::uint64_t Max) {
    const std::lock_guard<std::mutex> Lock(FMutex);
    return FPlan.Claim(Slice, Max);
}

std::uint64_t TSliceBoard::Advance(std::size_t Slice, std::uint64_t Count) {
    std::uint64_t Arrived = 0;
    {
        const std::lock_guard<std::mutex> Lock(FMutex);
        FPlan.Advance(Slice, Count);
        Arrived = FPlan.ArrivedBytes();
    }
    // Notified after the lock is released, so woken waiters can take the mutex at once.
    FNews.notify_all();
    return Arrived;
}

void TSliceBoard::Fail(const TSliceFailure& Failure) {
    {
        const std::lock_guard<std::mutex> Lock(FMutex);
        // Only the first failure is kept; later ones still stop the download.
        if (!FFailure) {
            FFailure = Failure;
        }
    }
    Stop();
}

void TSliceBoard::Ended() {
    {
        const std::lock_guard<std::mutex> Lock(FMutex);
        // The guard keeps an extra Ended from taking the count below zero.
        if (FRunning > 0) {
            --FRunning;
        }
    }
    FNews.notify_all();
    FEnded.notify_all();
}

bool TSliceBoard::Join(std::size_t Count) {
    const std::lock_guard<std::mutex> Lock(FMutex);
    // Once the running count reaches zero, no join is admitted, so a board whose runners have all
    // ended stays ended.
    if (FRunning == 0 || Stopped() || FPlan.Complete()) {
        return false;
    }
    FRunning += Count;
    return true;
}

void TSliceBoard::Stop() {
    FStopFlag->store(true, std::memory_order_relaxed);
}

std::uint64_t TSliceBoard::WaitForNews(std::uint64_t Seen, std::chrono::milliseconds Timeout) {
    std::unique_lock<std::mutex> Lock(FMutex);
    // Returns early when the arrived count differs from Seen or no runner is left; on timeout it
    // returns the current count, which may still equal Seen.
    FNews.wait_for(Lock, Timeout, [&] { return FPlan.ArrivedBytes() != Seen || FRunning == 0; });
    return FPlan.ArrivedBytes();
}

bool TSliceBoard::WaitForEnd(std::chrono::milliseconds Timeout) {
    std::unique_lock<std::mutex> Lock(FMutex);
    // True only when every runner has ended within Timeout.
    return FEnded.wait_for(Lock, Timeout, [&] { return FRunning == 0; });
}

bool TSliceBoard::Running() const {
    const std::lock_guard<std::mutex> Lock(FMutex);
    return FRunning > 0;
}

TByteRanges TSliceBoard::Arrived() const {
    const std::lock_guard<std::mutex> Lock(FMutex);
    return FPlan.Arrived();
}

std::uint64_t TSliceBoard::ArrivedBytes() const {
    const std::lock_guard<std::mutex> Lock(FMutex);
    return FPlan.ArrivedBytes();
}

bool TSliceBoard::Complete() const {
    const std::lock_guard<std::mutex> Lock(FMutex);
    return FPlan.Complete();
}

std::optional<TSliceFailure> TSliceBoard::Failure() const {
    const std::lock_guard<std::mutex> Lock(FMutex);
    return FFailure;
}
