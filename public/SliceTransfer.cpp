#include "public/SliceTransfer.h"

#include <algorithm>
#include <exception>
#include <utility>

TSliceTransfer::TSliceTransfer(const TSliceSource& Source, const platform::TFile& File, TSlicePlan Plan,
                               std::shared_ptr<std::atomic<bool>> StopFlag, TRecord Record)
    : FSource(Source), FFile(File), FBoard(std::move(Plan), std::move(StopFlag)), FRecord(std::move(Record)),
      FRecorded(FBoard.ArrivedBytes()) {}

TSliceTransfer::~TSliceTransfer() {
    if (!FFinished) {
        FBoard.Stop();
        try {
            Finish();
        } catch (...) {
            // The state file keeps its last record.
        }
    }
}

void TSliceTransfer::Start(TInetHandles Handles, const TAskedSlice& First) {
    const std::size_t Count = FBoard.Connections();
    for (std::size_t i = 0; i < Count; ++i) {
        FConnections.push_back(std::make_unique<TSliceConnection>(FSource, FBoard, FFile));
    }
    try {
        FRecorder = std::thread([this] { KeepRecording(); });
        TSliceConnection& FirstConnection = *FConnections[0];
        FThreads.emplace_back([&FirstConnection, H = std::move(Handles), First]() mutable {
            FirstConnection.Run(std::move(H), First);
        });
    } catch (...) {
        // No thread for the rest: they count as ended, and what runs stops.
        for (std::size_t i = FThreads.size(); i < Count; ++i) {
            FBoard.Ended();
        }
        FBoard.Stop();
        throw;
    }
    // The others wait (Watch); until they start they do not count as running.
    for (std::size_t i = 1; i < Count; ++i) {
        FBoard.Ended();
    }
    FWaiting = Count - 1;
    FWindowStart = std::chrono::steady_clock::now();
    FWindowBytes = FBoard.ArrivedBytes();
}

void TSliceTransfer::Watch() {
    using TClock = std::chrono::steady_clock;
    if (FWaiting == 0) {
        return;
    }
    const auto Now = TClock::now();
    if (Now - FWindowStart < OneAloneFor) {
        return;
    }
    const std::uint64_t Arrived = FBoard.ArrivedBytes();
    const double Seconds = std::chrono::duration<double>(Now - FWindowStart).count();
    const bool Fast = static_cast<double>(Arrived - FWindowBytes) >= OneFastEnough * Seconds;
    FWindowStart = Now;
    FWindowBytes = Arrived;
    if (Fast) {
        return;
    }
    const std::size_t Starting = FWaiting;
    FWaiting = 0;
    if (!FBoard.Join(Starting)) {
        return; // the transfer has ended or stopped meanwhile
    }
    const std::size_t First = FConnections.size() - Starting;
    for (std::size_t i = First; i < FConnections.size(); ++i) {
        try {
            TSliceConnection& Connection = *FConnections[i];
            FThreads.emplace_back([&Connection] { Connection.Run(TInetHandles(), std::nullopt); });
        } catch (...) {
            // No thread: this connection and the ones after it count as ended, and those that run go on.
            for (std::size_t k = i; k < FConnections.size(); ++k) {
                FBoard.Ended();
            }
            return;
        }
    }
}

void TSliceTransfer::Finish() {
    FFinished = true;
    for (std::thread& Thread : FThreads) {
        if (Thread.joinable()) {
            Thread.join();
        }
    }
    if (FRecorder.joinable()) {
        FRecorder.join();
    }
    RecordNow();
}

void TSliceTransfer::KeepRecording() {
    try {
        using TClock = std::chrono::steady_clock;
        auto Last = TClock::now();
        TClock::duration Gap = RecordEvery;
        while (!FBoard.WaitForEnd(RecordEvery)) {
            // A wait may end early: the gap between two records is kept all the same.
            const auto Now = TClock::now();
            if (Now - Last >= Gap) {
                RecordNow();
                Last = TClock::now();
                // Where the disk is the limit, each record waits long for its flush and holds the journal up
                // for the writers: the records are spaced so that they take at most 1/RecordShare of the
                // time.
                Gap = std::max<TClock::duration>(RecordEvery, (Last - Now) * RecordShare);
            }
        }
    } catch (...) {
        // No memory for a record: the next one (at the end) tries again.
    }
}

// What has arrived by now is written: once its data is on the disk, the state file may name it.
void TSliceTransfer::RecordNow() {
    const TByteRanges Arrived = FBoard.Arrived();
    if (Arrived.Total() != FRecorded && FFile.Flush()) {
        FRecord(Arrived);
        FRecorded = Arrived.Total();
    }
}
