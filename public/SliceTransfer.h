// The rest of one file over several ranged connections at once: one thread per connection
// (TSliceConnection), each writing into the one temporary file at its places, and one more thread that keeps
// the state file up to date: at most every RecordEvery, once more bytes have arrived, the file's data goes
// to the disk and then the state file names what has arrived (Record), so that neither a kill nor a power
// cut leaves a state that claims bytes the file does not hold, and a kill loses no more than what arrived
// since the last record. Where the disk is slower than the network a record takes longer, and the next one
// waits RecordShare times as long as it took: the records take at most a tenth of the transfer's time.
//
// The first connection starts alone; the others start once it brings less than OneFastEnough over
// OneAloneFor (Watch): a mirror that one connection fetches at the pace of the disk gets one, and one whose
// connections are capped, or that slows down after a first burst, gets them all.
//
// The thread of the call starts it, follows it on the board (news, stop, failure) and finishes it; the
// destructor stops and finishes what still runs.
#pragma once

#include "platform/File.h"
#include "public/ByteRanges.h"
#include "public/SliceBoard.h"
#include "public/SliceConnection.h"
#include "public/SlicePlan.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class TSliceTransfer {
public:
    // Writes the state file for the parts that have arrived; their data is on the disk.
    using TRecord = std::function<void(const TByteRanges& Arrived)>;
    static constexpr std::chrono::milliseconds RecordEvery{100};
    static constexpr int RecordShare = 10;
    // The others start when the first, alone, brings less than OneFastEnough bytes a second over
    // OneAloneFor.
    static constexpr std::chrono::milliseconds OneAloneFor{100};
    static constexpr double OneFastEnough = 64.0 * 1024 * 1024;

    // Source, File and Record must outlive the transfer. StopFlag is the flag the stop check of
    // Source.Settings reads on the connections' threads.
    TSliceTransfer(const TSliceSource& Source, const platform::TFile& File, TSlicePlan Plan,
                   std::shared_ptr<std::atomic<bool>> StopFlag, TRecord Record);
    ~TSliceTransfer();
    TSliceTransfer(const TSliceTransfer&) = delete;
    TSliceTransfer& operator=(const TSliceTransfer&) = delete;

    // Starts the first connection, which goes on with the call's handles, whose request has been answered
    // for First.
    void Start(TInetHandles Handles, const TAskedSlice& First);
    // Starts the others (each opens its own) once the first alone is slower than OneFastEnough. The thread
    // of the call asks this with the news it follows, at least every 100 ms.
    void Watch();
    TSliceBoard& Board() { return FBoard; }
    // Waits for every connection (ended, or stopped on the board), then records what has arrived a last time.
    void Finish();

private:
    void KeepRecording();
    void RecordNow();

    const TSliceSource& FSource;
    const platform::TFile& FFile;
    TSliceBoard FBoard;
    TRecord FRecord;
    std::uint64_t FRecorded = 0; // the bytes the last record named
    std::vector<std::unique_ptr<TSliceConnection>> FConnections;
    std::vector<std::thread> FThreads;
    std::thread FRecorder;
    bool FFinished = false;
    std::size_t FWaiting = 0; // connections that have not started
    std::chrono::steady_clock::time_point FWindowStart;
    std::uint64_t FWindowBytes = 0;
};
