// One call of THttpClient::DownloadFile, as an object with named steps:
//
//   Begin     the side files' names and folder, the begin report, the session and the connection
//   Lock      the temporary file opened (never through a link) and locked: one download per target
//   Probe     in resume mode the HEAD: the entity's length, date and tag; a web page or a coded body
//             refused; the size limit; a target already complete (and, with the maker's key or publisher,
//             signed)
//   Decide    whether the temporary file is continued: the hook, else DecideResume on the state file
//   Request   the GET, and what its answer says about the entity (status, range, length, type, coding);
//             for a parallel transfer the GET of its first slice
//   Open      the temporary file cut to where the body continues it (or to the parts that have arrived),
//             the state file naming the entity (and those parts), the read buffer
//   Transfer  the body into the temporary file with the progress reports, and the checks at its end: the
//             entity's length, or without one a body whose end a cut cannot fake; or the slices of a
//             parallel transfer (TSliceTransfer), complete when every byte has arrived
//   Finish    the complete file flushed, its signature checked (with the maker's key or publisher), and
//             put in the target's place (or the lock let go), the end report
//
// Each step says whether the call goes on; a failure is one TDownloadFailure, reported once.
//
// One stream or several: the rest of the file comes over up to the client's Connections at once when the
// server answers ranges (a 206 for exactly the first slice asked), the rest is at least ParallelThreshold
// bytes and the state file does not ask for one stream (the first connection starts alone, and the others
// start once it is slow: TSliceTransfer); over one stream when the state names parts that
// do not begin the file. Otherwise it comes in one stream, as it always did.
//
// Threads: the call runs on the thread that called DownloadFile, and calls the callback, the hook and the
// client's stop check on that thread; the client belongs to that thread until the call returns. The
// connections of a parallel transfer run on threads of their own, which the call ends before it returns.
#pragma once

#include "platform/File.h"
#include "platform/Inet.h"
#include "public/ClientRequest.h"
#include "public/ClientSettings.h"
#include "public/DownloadFailure.h"
#include "public/HttpClientIntf.h"
#include "public/InstallerCheck.h"
#include "public/ResumeDecision.h"
#include "public/SliceConnection.h"
#include "public/SlicePlan.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct TAnswer;

// What a client hands each of its download calls: itself (for the side files' names and the signature's
// request, and as the hook's sender while it lives), its settings, and its two records the call writes.
// Everything must outlive the call.
struct TDownloadClient {
    IHttpClient& Interface;
    std::weak_ptr<IHttpClient> Sender;
    const TClientSettings& Settings;
    std::string& LastError;
    std::optional<TDownloadFailure>& LastFailure;
};

class TSliceTransfer;

class TDownloadCall {
public:
    // A parallel transfer needs at least this many bytes still to fetch; each slice at the start holds at
    // least MinSlice of them, and a connection that has finished takes over half of another slice's rest
    // only when that half holds at least MinTakeOver.
    static constexpr std::uint64_t ParallelThreshold = 4 * 1024 * 1024;
    static constexpr TSliceSizes SliceSizes{2 * 1024 * 1024, 1024 * 1024};
    static constexpr std::int32_t MaxConnections = 16;

    TDownloadCall(const TDownloadClient& Client, std::string URL, std::string FileName,
                  THttpDownloadCallback Callback, std::int32_t Tag, IHttpHeaders* Headers);
    TDownloadCall(const TDownloadCall&) = delete;
    TDownloadCall& operator=(const TDownloadCall&) = delete;

    // -1 failed, 0 the target is complete, 1 stopped.
    std::int32_t Run();

private:
    // How a step ends: the call goes on, or ends with the target complete, stopped, or as it stands
    // (a failure has been reported, or a stop came at the begin report).
    enum class TNext { Go, Done, Stopped, Ended };

    TNext Begin();
    TNext Lock();
    TNext Probe();
    TNext Decide();
    TNext Request();
    TNext Open();
    TNext Transfer();
    void Finish();

    TNext RunSteps();
    bool CallHook();
    bool AddValidator();
    std::string IfRangeValidator() const;
    void PlanSlices();
    TNext SendGet(bool Ranged, std::uint64_t From, std::optional<std::uint64_t> Last, TAnswer& Answer);
    TNext RequestFirstSlice();
    TNext TransferSlices();
    TNext FollowSlices(TSliceTransfer& Slices);
    void KeepToOneStream(const TByteRanges& Arrived);
    TNext TakeAnswer(const TAnswer& Answer);
    TNext TakePart(TEntityFacts& Answer);
    TNext TakeWhole(const TEntityFacts& Answer);
    TNext WrongRange();
    // The failure of a body that ran past where it may end; none while it has not.
    std::optional<TFailureKind> Overran() const;
    TNext EndOfBody(std::int64_t RemainTime, std::int64_t Speed);
    bool PutInPlace();
    TNext TakeCompleteTarget();
    bool SignatureHolds();
    TSignatureVerdict CheckSignature(const std::string& FileName);
    void ForgetState();

    TNext Unsent(const TSendOutcome& Sent, TFailureKind Failed, TFailureKind Refused);
    TNext Fail(TFailureKind Kind, int Code = 0, const std::string& Detail = std::string());
    TNext FailWithSystemError(TFailureKind Kind, const std::string& Detail = std::string());
    // Hands one report to the callback; returns its Stop answer (false without a callback).
    bool Report(THttpDownloadStatus Status, const std::string& Message = std::string(),
                std::int64_t Position = 0, std::int64_t Size = 0, std::int64_t RemainTime = 0,
                std::int64_t Speed = 0);
    bool StopRequested() const;
    bool TooLarge(std::uint64_t Length) const;
    bool TargetIsComplete(const TEntityFacts& Facts) const;
    std::int64_t Position() const { return static_cast<std::int64_t>(FStartPos + FReceived); }

    const TDownloadClient FClient;
    // Set to stop the connections of a parallel transfer.
    const std::shared_ptr<std::atomic<bool>> FStopFlag;
    // The client's settings with the stop check of the call's own handles: the client's on the thread of the
    // call, the stop flag on the threads of a parallel transfer's connections.
    const TClientSettings FSettings;
    TClientRequests FRequests; // over those settings and the client's LastError
    const std::string FURL;
    std::string FFileName; // the hook may change it
    const THttpDownloadCallback FCallback;
    std::int32_t FTag;      // the hook may change it
    IHttpHeaders* FHeaders; // the hook may change it
    const std::int32_t FAttempts;
    std::int32_t FResult = -1;
    bool FBeginReported = false;

    std::string FTempName;
    std::string FStateName;
    std::string FObjectName;
    bool FIsHttps = false;
    // The size of the temporary file an earlier run left; none when this call made the file.
    std::optional<std::uint64_t> FTempSize;
    bool FHeadAsked = false;
    TEntityFacts FHead;   // as the HEAD (and the hook) announced it
    TEntityFacts FEntity; // what the call fetches, and the state file names
    bool FIsResume = false;
    bool FEndChecked = false; // the GET's body fails its read when cut (else its end is only the close)
    std::uint64_t FStartPos = 0;
    std::uint64_t FReceived = 0;
    // What the temporary file holds of the entity when the transfer starts, and whether the state file asks
    // for one stream.
    TByteRanges FArrived;
    bool FOneStream = false;
    // A parallel transfer: its slices, and the first one, asked for by the call's own request.
    std::optional<TSlicePlan> FPlan;
    TAskedSlice FFirstSlice;
    TSliceSource FSliceSource;
    bool FTargetFoundComplete = false;
    bool FTempInUse = false; // the temporary file was cut for this call's data
    // With the maker's key or publisher: the installer's checks, made at the first one.
    std::optional<TInstallerCheck> FInstallerCheck;

    // Requests before connections before sessions: destroyed in the reverse order of declaration.
    platform::inet::HSession FSession;
    platform::inet::HConnection FConnection;
    platform::inet::HRequest FRequest;
    // Open and locked from before the resume decision to the end of the call.
    platform::TFile FFile;
    std::unique_ptr<char[]> FBuffer;
    std::size_t FBufferSize = 0;
};
