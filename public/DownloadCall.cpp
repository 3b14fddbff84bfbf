#include "public/DownloadCall.h"

#include "platform/DateTime.h"
#include "platform/FileSystem.h"
#include "platform/HttpText.h"
#include "platform/LastError.h"
#include "platform/Text.h"
#include "public/Answer.h"
#include "public/ClientFiles.h"
#include "public/ClientText.h"
#include "public/SliceTransfer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <thread>
#include <utility>

namespace inet = platform::inet;

namespace {

// The temporary file's data starts its way to the disk every 8 MiB, so the flush at the end is short.
constexpr std::size_t WriteBackStep = 8 * 1024 * 1024;
// A state file is a few short lines; anything longer is no state of ours.
constexpr std::size_t StateSizeLimit = 64 * 1024;
constexpr std::uint32_t AddAndReplace = inet::HTTP_ADDREQ_FLAG_ADD | inet::HTTP_ADDREQ_FLAG_REPLACE;
// While the slices of a parallel transfer run, the call looks for news and for a stop this often at least.
constexpr std::chrono::milliseconds SliceTick{50};

// The client's settings for the call's own handles: their stop check asks the client's on the thread of the
// call (the only thread that may ask it), and everywhere the flag that stops a parallel transfer.
TClientSettings CallSettings(const TClientSettings& Client, std::shared_ptr<std::atomic<bool>> StopFlag) {
    TClientSettings Settings = Client;
    Settings.StopCheck = [StopFlag, Check = Client.StopCheck, Caller = std::this_thread::get_id()] {
        return StopFlag->load(std::memory_order_relaxed) ||
               (Check && std::this_thread::get_id() == Caller && Check());
    };
    return Settings;
}

// An entity tag that a server may compare byte for byte (not a weak "W/" one).
bool IsStrongETag(const std::string& ETag) {
    return ETag.size() >= 2 && ETag.front() == '"' && ETag.back() == '"';
}

bool Cancelled() {
    return platform::GetLastError() == platform::ERROR_INTERNET_OPERATION_CANCELLED;
}

std::uint32_t Clamp32(std::uint64_t Value) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(Value, std::numeric_limits<std::uint32_t>::max()));
}

// The measuring window of the progress reports: speed and remaining time over windows of about a second. A
// report is due with each chunk that arrives more than 500 ms into a window, the chunk that closes it
// included; speed and remaining time change only when a window closes.
class TSpeedWindow {
public:
    void StartIfIdle() {
        if (!FRunning) {
            FStart = platform::TickCount();
            FRunning = true;
        }
    }
    // Counts a chunk; Remaining: the bytes still to come, none when not known. True when a report is due.
    bool Add(std::uint64_t Bytes, std::optional<std::uint64_t> Remaining) {
        FBytes += Bytes;
        const std::int64_t Elapsed = platform::TickCount() - FStart;
        if (Elapsed >= 1000) {
            const double Window = static_cast<double>(FBytes), Ms = static_cast<double>(Elapsed);
            FRemainTime =
                Remaining
                    ? static_cast<std::int64_t>(std::nearbyint(static_cast<double>(*Remaining) / Window * Ms))
                    : -1;
            FSpeed = static_cast<std::int64_t>(std::nearbyint(Window / Ms * 1000.0));
            FBytes = 0;
            FRunning = false;
        }
        return Elapsed > 500;
    }
    std::int64_t RemainTime() const { return FRemainTime; }
    std::int64_t Speed() const { return FSpeed; }

private:
    bool FRunning = false;
    std::int64_t FStart = 0;
    std::uint64_t FBytes = 0;
    std::int64_t FRemainTime = 0;
    std::int64_t FSpeed = 0;
};

} // namespace

TDownloadCall::TDownloadCall(const TDownloadClient& Client, std::string URL, std::string FileName,
                             THttpDownloadCallback Callback, std::int32_t Tag, IHttpHeaders* Headers)
    : FClient(Client), FStopFlag(std::make_shared<std::atomic<bool>>(false)),
      FSettings(CallSettings(Client.Settings, FStopFlag)), FRequests(FSettings, Client.LastError),
      FURL(std::move(URL)), FFileName(std::move(FileName)), FCallback(std::move(Callback)), FTag(Tag),
      FHeaders(Headers), FAttempts(Client.Settings.RetryCount) {}

std::int32_t TDownloadCall::Run() {
    if (FFileName.empty()) {
        Fail(TFailureKind::NoFileName);
        return FResult;
    }
    // An error raised anywhere (the callback's and the hook's included) runs the finish sequence when the
    // begin report was made, and is reported last; the result stays as it was.
    std::string Raised;
    bool WasRaised = false;
    const auto Catching = [&](auto&& Step) {
        try {
            Step();
        } catch (const std::exception& E) {
            Raised = WasRaised ? Raised : E.what();
            WasRaised = true;
        } catch (...) {
            Raised = WasRaised ? Raised : "未知错误";
            WasRaised = true;
        }
    };
    Catching([&] {
        const TNext Next = RunSteps();
        FResult = Next == TNext::Done ? 0 : Next == TNext::Stopped ? 1 : -1;
    });
    if (FBeginReported) {
        Catching([&] { Finish(); });
    }
    FRequest.reset();
    FConnection.reset();
    FSession.reset();
    if (WasRaised) {
        Catching([&] { Fail(TFailureKind::Raised, 0, Raised); });
    }
    return FResult;
}

TDownloadCall::TNext TDownloadCall::RunSteps() {
    TNext Next = Begin();
    for (const auto Step : {&TDownloadCall::Lock, &TDownloadCall::Probe, &TDownloadCall::Decide,
                            &TDownloadCall::Request, &TDownloadCall::Open, &TDownloadCall::Transfer}) {
        if (Next != TNext::Go) {
            break;
        }
        Next = (this->*Step)();
    }
    return Next;
}

TDownloadCall::TNext TDownloadCall::Begin() {
    FTempName = FClient.Interface.GetTempFileName(FFileName);
    FStateName = FClient.Interface.GetStateFileName(FTempName);
    const std::string Folder = platform::ExtractFilePath(FTempName);
    if (Folder.empty()) {
        // No folder part: there is no folder to create the temporary file in.
        throw std::runtime_error("无法创建目录");
    }
    platform::ForceDirectories(Folder); // its outcome shows in the file steps
    const bool StopAtBegin = Report(dsBegin);
    FBeginReported = true;
    FObjectName = EncodeURL(FURL);
    std::string ErrorText;
    if (!FRequests._CreateInternetConnect(FObjectName, FSession, FConnection, ErrorText, FIsHttps)) {
        return Fail(TFailureKind::Connect, 0, ErrorText);
    }
    return StopAtBegin ? TNext::Ended : TNext::Go;
}

// The temporary file, opened without following a link and locked for the whole call. The name must still
// name the locked file: another run may have renamed it to its target meanwhile. The state file's name
// holds a regular file or nothing, like the temporary file's.
TDownloadCall::TNext TDownloadCall::Lock() {
    if (!platform::IsRegularFileOrMissing(FStateName)) {
        return FailWithSystemError(TFailureKind::CreateFile);
    }
    for (int Attempt = 0; Attempt < 3; ++Attempt) {
        if (!FFile.OpenForWrite(FTempName, platform::TFile::OpenAlways)) {
            return FailWithSystemError(TFailureKind::CreateFile);
        }
        if (!FFile.TryLock()) {
            const int Code = platform::GetLastError();
            FFile.Close();
            return Code == platform::ERROR_LOCK_VIOLATION ? Fail(TFailureKind::InUse)
                                                          : Fail(TFailureKind::CreateFile, Code);
        }
        if (FFile.IsAt(FTempName)) {
            if (!FFile.Created()) {
                FTempSize = static_cast<std::uint64_t>(std::max<std::int64_t>(FFile.Size(), 0));
            }
            return TNext::Go;
        }
        FFile.Close();
    }
    return Fail(TFailureKind::InUse);
}

TDownloadCall::TNext TDownloadCall::Probe() {
    if (!FClient.Settings.Resume) {
        return TNext::Go;
    }
    FRequest = inet::HttpOpenRequest(*FConnection, "HEAD", FObjectName, "HTTP/1.1",
                                     FIsHttps ? HttpsRequestFlags : HttpRequestFlags);
    TSendOutcome Sent;
    if (!FRequest || !FRequests._SendRequest(FRequest.get(), FAttempts, nullptr, &Sent)) {
        return Unsent(Sent, TFailureKind::ProbeFailed, TFailureKind::ProbeRefused);
    }
    const TAnswer Answer = ReadAnswer(*FRequest);
    if (const std::optional<TFailureKind> Refusal = RefusalOf(Answer, FFileName)) {
        return Fail(*Refusal);
    }
    FHeadAsked = true;
    FHead = FEntity = Answer.Facts;
    if (TooLarge(FEntity.Length)) {
        return Fail(TFailureKind::TooLarge);
    }
    if (TargetIsComplete(FEntity)) {
        const TNext Next = TakeCompleteTarget();
        if (Next != TNext::Go) {
            return Next;
        }
    }
    FRequest.reset();
    return TNext::Go;
}

TDownloadCall::TNext TDownloadCall::Decide() {
    if (!FClient.Settings.Resume) {
        if (IsFilePresent(FStateName)) {
            platform::DeleteFile(FStateName);
        }
        return TNext::Go;
    }
    const bool Handled = FClient.Settings.OnBeforeDownload && CallHook();
    if (!Handled && FEntity.Length > 0) {
        std::string State;
        const bool HasState = platform::ReadRegularFile(FStateName, State, StateSizeLimit);
        const TResumeDecision Decision =
            DecideResume(HasState ? std::optional<std::string>(State) : std::nullopt, FEntity, FTempSize);
        if (Decision.Kind == TResumeDecision::Complete) {
            return TNext::Done; // the temporary file becomes the target as it is
        }
        FIsResume = Decision.Kind == TResumeDecision::Resume;
        FStartPos = Decision.StartPos;
        FArrived = Decision.Arrived;
        FOneStream = Decision.OneStream;
    }
    if (!FIsResume || FStartPos > FTempSize.value_or(0)) {
        // Not resumed, or the hook named more than the temporary file holds.
        FIsResume = false;
        FStartPos = 0;
    }
    if (!Handled) {
        PlanSlices();
    }
    return TNext::Go;
}

// Several connections when they gain something: the server's length is known, enough of the file is still
// to come, and no earlier answer of the server to a part was wrong. Parts that do not begin the file are
// filled as slices too, over one connection when only one is wanted.
void TDownloadCall::PlanSlices() {
    const std::uint64_t Length = FEntity.Length;
    if (!FIsResume) {
        FArrived = TByteRanges();
    }
    if (Length == 0) {
        return;
    }
    const std::int32_t Connections = std::clamp(FClient.Settings.Connections, 1, MaxConnections);
    const std::vector<TByteRange> Missing = FArrived.Missing(Length);
    const bool ContinuesTheFile =
        Missing.size() == 1 && Missing.front().First == FStartPos && Missing.front().End == Length;
    const bool Parallel = !FOneStream && Connections > 1 && Length - FArrived.Total() >= ParallelThreshold;
    if (ContinuesTheFile && !Parallel) {
        return; // one stream from FStartPos, as always
    }
    FPlan.emplace(FArrived, Length, Parallel ? static_cast<std::size_t>(Connections) : 1, SliceSizes);
    FStartPos = FArrived.Total(); // the position counts every byte that has arrived
}

// The hook sees the request before the decision; the values it leaves govern the rest. True when it made
// the decision itself.
bool TDownloadCall::CallHook() {
    std::uint32_t Start = 0;
    const std::uint32_t Passed = Clamp32(FEntity.Length);
    std::uint32_t Length = Passed;
    bool Handled = false;
    FClient.Settings.OnBeforeDownload(FClient.Sender.lock(), FObjectName, FFileName, FTag, "GET", FHeaders,
                                      Start, Length, FIsResume, Handled);
    FStartPos = Start;
    if (Length != Passed) {
        FHead.Length = FEntity.Length = Length; // only a value the hook changed replaces the 64-bit one
    }
    return Handled;
}

TDownloadCall::TNext TDownloadCall::Request() {
    if (FPlan) {
        return RequestFirstSlice();
    }
    TAnswer Answer;
    const TNext Next = SendGet(FIsResume, FStartPos, std::nullopt, Answer);
    return Next == TNext::Go ? TakeAnswer(Answer) : Next;
}

// Sends the GET (with the range, Ranged, From and Last as AddRequestHeaders takes them) and reads its answer
// into Answer; the call goes on only with an answer that can be the file.
TDownloadCall::TNext TDownloadCall::SendGet(bool Ranged, std::uint64_t From,
                                            std::optional<std::uint64_t> Last, TAnswer& Answer) {
    FRequest = inet::HttpOpenRequest(*FConnection, "GET", FObjectName, "HTTP/1.1",
                                     FIsHttps ? HttpsRequestFlags : HttpRequestFlags);
    if (!FRequest || !AddRequestHeaders(*FRequest, CallerHeaderLines(FHeaders), Ranged, From, Last) ||
        !AddValidator()) {
        return Fail(TFailureKind::Headers);
    }
    TSendOutcome Sent;
    if (!FRequests._SendRequest(FRequest.get(), FAttempts, nullptr, &Sent)) {
        return Unsent(Sent, TFailureKind::RequestFailed, TFailureKind::RequestRefused);
    }
    Answer = ReadAnswer(*FRequest);
    if (const std::optional<TFailureKind> Refusal = RefusalOf(Answer, FFileName)) {
        return Fail(*Refusal);
    }
    return TNext::Go;
}

// The first slice of a parallel transfer, on the call's own connection. A server that answers it with 200
// ignores ranges (or the file changed): then the whole file comes in one stream, as always.
TDownloadCall::TNext TDownloadCall::RequestFirstSlice() {
    const std::optional<std::size_t> First = FPlan->Take();
    FFirstSlice = TAskedSlice{First.value_or(0), FPlan->Range(First.value_or(0))};
    const TByteRange Asked = FFirstSlice.Asked;
    TAnswer Answer;
    const TNext Next = SendGet(true, Asked.First, Asked.End - 1, Answer);
    if (Next != TNext::Go) {
        return Next;
    }
    if (Answer.Status != 206) {
        FPlan.reset();
        FArrived = TByteRanges();
        FIsResume = false;
        FStartPos = 0;
        return TakeAnswer(Answer);
    }
    if (const std::optional<TFailureKind> Fault = PartFault(Answer, Asked, FEntity.Length)) {
        KeepToOneStream(FArrived);
        return Fail(*Fault);
    }
    FSliceSource.Settings = &FSettings;
    FSliceSource.HeaderLines = CallerHeaderLines(FHeaders);
    FSliceSource.URL = EncodeURL(FURL);
    FSliceSource.ObjectName = FObjectName;
    FSliceSource.IsHttps = FIsHttps;
    FSliceSource.Validator = IfRangeValidator();
    FSliceSource.FileName = FFileName;
    FSliceSource.First = Answer;
    FSliceSource.Length = FEntity.Length;
    FSliceSource.Attempts = FAttempts;
    return TNext::Go;
}

// A resumed request names the version it continues: the server sends the rest only while the file is still
// that one, and the whole (changed) file with 200 otherwise.
bool TDownloadCall::AddValidator() {
    if (!FPlan && (!FIsResume || FStartPos == 0)) {
        return true;
    }
    const std::string Validator = IfRangeValidator();
    return Validator.empty() ||
           inet::HttpAddRequestHeaders(*FRequest, "If-Range:" + Validator, AddAndReplace);
}

std::string TDownloadCall::IfRangeValidator() const {
    return IsStrongETag(FEntity.ETag)  ? FEntity.ETag
           : FEntity.LastModified != 0 ? platform::FormatHttpDate(FEntity.LastModified)
                                       : std::string();
}

// What the GET's answer says about the entity. A 200 to a resumed request starts the temporary file over:
// the server ignored the range, or the file changed.
TDownloadCall::TNext TDownloadCall::TakeAnswer(const TAnswer& Answer) {
    TEntityFacts Facts = Answer.Facts;
    FEndChecked = Answer.EndChecked;
    if (Answer.Status == 206) {
        const TNext Next = TakePart(Facts);
        if (Next != TNext::Go || FIsResume) {
            return Next;
        }
    } else {
        FIsResume = false;
        FStartPos = 0;
    }
    return TakeWhole(Facts);
}

// A 206 must begin where the temporary file ends (at 0 when nothing was asked), run to the entity's end, and
// be as long as its range says; its complete length is the entity's.
TDownloadCall::TNext TDownloadCall::TakePart(TEntityFacts& Answer) {
    const std::uint64_t Asked = FIsResume ? FStartPos : 0;
    const std::uint64_t Known = FIsResume || FHead.Length > 0 ? FEntity.Length : 0;
    std::string Text;
    platform::http::TContentRange Range;
    if (!inet::HttpQueryHeader(*FRequest, "Content-Range", Text) ||
        !platform::http::ParseContentRange(Text, Range) || Range.First != Asked) {
        return WrongRange();
    }
    const std::uint64_t End = Range.Last + 1;
    const std::uint64_t Complete = Range.Complete.value_or(Known);
    if (Complete == 0 || End != Complete || (Known > 0 && Complete != Known)) {
        return WrongRange();
    }
    if (Answer.Length > 0 && Answer.Length != End - Range.First) {
        return Fail(TFailureKind::SizeMismatch);
    }
    Answer.Length = Complete;
    if (FIsResume) {
        FEntity.Length = Complete; // the same, unless a hook resumed without a length
    }
    return TNext::Go;
}

// A part this server does not continue as asked is not asked for again: without its state the next run
// fetches the whole file instead of failing on the same range for ever. The part itself stays until then.
TDownloadCall::TNext TDownloadCall::WrongRange() {
    if (FIsResume && IsFilePresent(FStateName)) {
        platform::DeleteFile(FStateName);
    }
    return Fail(TFailureKind::RangeMismatch);
}

// The whole entity comes. When the answer names the same version as the HEAD (the same date and entity tag,
// or none of its own), both lengths must agree, and the HEAD's holds where the answer has none; a new version
// brings its own length. A body that announces no length is held to the HEAD's all the same: its early end
// (a closed connection) must never pass for the whole file.
TDownloadCall::TNext TDownloadCall::TakeWhole(const TEntityFacts& Answer) {
    const bool NamesNoVersion = Answer.LastModified == 0 && Answer.ETag.empty();
    const bool SameVersion =
        FHeadAsked &&
        (NamesNoVersion || (Answer.LastModified == FHead.LastModified && Answer.ETag == FHead.ETag));
    if (SameVersion && FHead.Length > 0 && Answer.Length > 0 && Answer.Length != FHead.Length) {
        return Fail(TFailureKind::SizeMismatch);
    }
    const std::uint64_t Length =
        (SameVersion || Answer.Length == 0) && FHead.Length > 0 ? FHead.Length : Answer.Length;
    FEntity = SameVersion ? FHead : Answer;
    FEntity.Length = Length;
    if (FClient.Settings.Resume && TooLarge(FEntity.Length)) {
        return Fail(TFailureKind::TooLarge);
    }
    if (FEntity.Length > 0 && TargetIsComplete(FEntity)) {
        return TakeCompleteTarget();
    }
    return TNext::Go;
}

// A target found complete by its size and date counts only when the maker's signature holds for it. One whose
// bytes fail it is no installer of the maker's: it is removed, so that nobody starts it by mistake, and the
// transfer goes on to fetch the real one. Without a signature to check against, it neither counts nor goes.
TDownloadCall::TNext TDownloadCall::TakeCompleteTarget() {
    switch (CheckSignature(FFileName)) {
    case TSignatureVerdict::Valid:
        FTargetFoundComplete = true;
        return TNext::Done;
    case TSignatureVerdict::Invalid:
        platform::DeleteFile(FFileName); // should that fail, the rename at the end fails on it
        return TNext::Go;
    case TSignatureVerdict::Stopped:
        return TNext::Stopped;
    default:
        return Fail(TFailureKind::Signature, 0, FInstallerCheck->Reason());
    }
}

// The temporary file holds exactly what precedes the body's first byte (nothing when it starts over) before
// the state file names the entity it belongs to.
//
// A parallel transfer keeps the parts that have arrived and cuts what lies beyond the last of them; its state
// file names them before any slice writes a byte, so that no run takes its parts for a file's start. Each of
// its connections has a read buffer of its own.
TDownloadCall::TNext TDownloadCall::Open() {
    if (!FFile.SetEnd(static_cast<std::int64_t>(FPlan ? FArrived.End() : FStartPos))) {
        return FailWithSystemError(TFailureKind::CreateFile);
    }
    FTempInUse = true;
    FFile.SetWriteBackStep(WriteBackStep);
    if (FClient.Settings.Resume) {
        TTransferState State;
        State.OneStream = FOneStream;
        if (FPlan) {
            State.Arrived = FArrived;
        }
        // A failed write is not reported.
        platform::ReplaceFileContent(FStateName, StateFileText(FEntity, State));
    }
    if (FPlan) {
        FFile.AllowHoles(); // without holes the slices only take longer where zeros are written first
        return TNext::Go;
    }
    if (!FRequests._AllocateReadBuffer(FBuffer, FBufferSize)) {
        return FailWithSystemError(TFailureKind::Buffer);
    }
    return TNext::Go;
}

TDownloadCall::TNext TDownloadCall::Transfer() {
    if (FPlan) {
        return TransferSlices();
    }
    const std::int64_t Size = static_cast<std::int64_t>(FEntity.Length);
    if (Report(dsProgress, "", Position(), Size)) {
        return TNext::Stopped;
    }
    TSpeedWindow Window;
    for (;;) {
        Window.StartIfIdle();
        std::size_t Count = 0;
        if (!inet::InternetReadFile(*FRequest, FBuffer.get(), FBufferSize, Count)) {
            return Cancelled() ? TNext::Stopped : FailWithSystemError(TFailureKind::Read);
        }
        if (Count == 0) {
            return EndOfBody(Window.RemainTime(), Window.Speed());
        }
        FReceived += Count;
        if (!FFile.Write(FBuffer.get(), Count)) {
            return FailWithSystemError(TFailureKind::Write);
        }
        if (const std::optional<TFailureKind> Overrun = Overran()) {
            return Fail(*Overrun);
        }
        if (StopRequested()) {
            return TNext::Stopped;
        }
        const std::uint64_t Done = FStartPos + FReceived;
        const bool Known = FEntity.Length > 0 && Done <= FEntity.Length;
        if (Window.Add(Count, Known ? std::optional<std::uint64_t>(FEntity.Length - Done) : std::nullopt) &&
            Report(dsProgress, "", Position(), Size, Window.RemainTime(), Window.Speed())) {
            return TNext::Stopped;
        }
    }
}

// The slices run on their own threads; the call reports the progress of the whole file at the pace of one
// stream, and passes a stop on to every connection. However it ends, the state file names what has arrived,
// and the file is complete only when every byte has.
TDownloadCall::TNext TDownloadCall::TransferSlices() {
    TSliceTransfer Slices(FSliceSource, FFile, std::move(*FPlan), FStopFlag,
                          [this](const TByteRanges& Arrived) {
                              TTransferState State;
                              State.Arrived = Arrived;
                              platform::ReplaceFileContent(FStateName, StateFileText(FEntity, State));
                          });
    FPlan.reset();
    TInetHandles Handles{std::move(FSession), std::move(FConnection), std::move(FRequest)};
    Slices.Start(std::move(Handles), FFirstSlice);
    const TNext Next = FollowSlices(Slices);
    Slices.Board().Stop(); // no connection is left to stop, unless the call stopped early
    Slices.Finish();
    TSliceBoard& Board = Slices.Board();
    FReceived = Board.ArrivedBytes() - FStartPos;
    if (Next != TNext::Go) {
        return Next;
    }
    if (const std::optional<TSliceFailure> Failure = Board.Failure()) {
        if (Failure->WrongPart) {
            KeepToOneStream(Board.Arrived());
        }
        return Fail(Failure->Failure.Kind, Failure->Failure.Code, Failure->Failure.Detail);
    }
    if (!Board.Complete() || static_cast<std::uint64_t>(FFile.Size()) != FEntity.Length) {
        return Fail(TFailureKind::SizeMismatch);
    }
    return TNext::Done;
}

// Follows the slices until every connection has ended (Go), or the caller stops them (Stopped), and lets the
// transfer start its other connections when the first alone is slow (TSliceTransfer::Watch). The reports
// come as with one stream: one with each chunk that arrives more than 500 ms into a measuring window, and a
// last one when every connection has ended.
TDownloadCall::TNext TDownloadCall::FollowSlices(TSliceTransfer& Slices) {
    TSliceBoard& Board = Slices.Board();
    const std::int64_t Size = static_cast<std::int64_t>(FEntity.Length);
    if (Report(dsProgress, "", Position(), Size)) {
        return TNext::Stopped;
    }
    TSpeedWindow Window;
    std::uint64_t Seen = Position(); // what had arrived before the connections started
    bool Running = true;
    while (Running) {
        Window.StartIfIdle();
        Slices.Watch();
        Running = Board.Running(); // asked before the news, so that the last bytes are not missed
        const std::uint64_t Arrived = Board.WaitForNews(Seen, SliceTick);
        if (StopRequested()) {
            return TNext::Stopped;
        }
        if (Arrived == Seen) {
            continue;
        }
        FReceived += Arrived - Seen;
        const std::uint64_t Count = Arrived - Seen;
        Seen = Arrived;
        if (Window.Add(Count, FEntity.Length - std::min(Arrived, FEntity.Length)) &&
            Report(dsProgress, "", Position(), Size, Window.RemainTime(), Window.Speed())) {
            return TNext::Stopped;
        }
    }
    if (!Board.Failure()) {
        Report(dsProgress, "", Position(), Size, Window.RemainTime(), Window.Speed());
    }
    return TNext::Go;
}

// The server answered a part with another part: the next run fetches the rest in one stream.
void TDownloadCall::KeepToOneStream(const TByteRanges& Arrived) {
    TTransferState State;
    State.Arrived = Arrived;
    State.OneStream = true;
    platform::ReplaceFileContent(FStateName, StateFileText(FEntity, State));
}

// A body that runs past the entity's length is no copy of it, and one without a length may not run past
// MaxFileSize in resume mode: either ends the transfer at once rather than when the disk is full. The part
// is longer than the entity then, so the next run starts over.
std::optional<TFailureKind> TDownloadCall::Overran() const {
    const std::uint64_t Done = FStartPos + FReceived;
    if (FEntity.Length > 0 && Done > FEntity.Length) {
        return TFailureKind::SizeMismatch;
    }
    if (FEntity.Length == 0 && FClient.Settings.Resume && TooLarge(Done)) {
        return TFailureKind::TooLarge;
    }
    return std::nullopt;
}

// The body has ended: the last report repeats the last measurement (its Stop answer comes too late to
// matter). The file is complete only at the entity's length; without any length, only when the body's end
// is one a cut cannot fake (its last chunk, its own Content-Length of 0): a connection that just closes
// ends a cut body the same way.
TDownloadCall::TNext TDownloadCall::EndOfBody(std::int64_t RemainTime, std::int64_t Speed) {
    Report(dsProgress, "", Position(), static_cast<std::int64_t>(FEntity.Length), RemainTime, Speed);
    if (FEntity.Length == 0 && !FEndChecked) {
        return Fail(TFailureKind::EndUnknown);
    }
    if (FEntity.Length != 0 && static_cast<std::uint64_t>(FFile.Size()) != FEntity.Length) {
        return Fail(TFailureKind::SizeMismatch);
    }
    return TNext::Done;
}

// Each part only for what was opened. A target found complete keeps its name and a temporary file beside it
// (another transfer's); one made by this call only to hold the lock is not left behind.
void TDownloadCall::Finish() {
    FBuffer.reset();
    if (FFile.IsOpen()) {
        if (FResult == 0 && FTempInUse && FEntity.LastModified != 0) {
            // Without a Last-Modified (the date 0) the file keeps the time of its last write; a date before
            // 1601 fails here and is skipped.
            FFile.SetWriteTime(FEntity.LastModified);
        }
        if (FResult == 0 && !FTargetFoundComplete && FTempName != FFileName) {
            PutInPlace();
        } else if (FFile.Created() && !FTempInUse && FFile.IsAt(FTempName)) {
            platform::DeleteFile(FTempName);
        }
        if (!FFile.Close() && FResult == 0) {
            FResult = -1;
            FailWithSystemError(TFailureKind::Write);
        }
    }
    FRequest.reset();
    Report(dsEnd, "", Position(), static_cast<std::int64_t>(FEntity.Length));
    FConnection.reset();
    FSession.reset();
}

// Puts the complete temporary file in the target's place while the lock is held: its data on the disk first,
// then the rename, then the folder's entry on the disk.
bool TDownloadCall::PutInPlace() {
    FResult = -1; // until the target is in place
    if (!FFile.Flush()) {
        FailWithSystemError(TFailureKind::Write);
        return false;
    }
    if (!SignatureHolds()) {
        return false;
    }
    if (!FFile.IsAt(FTempName)) {
        // Something else took the name meanwhile.
        Fail(TFailureKind::Rename, platform::ERROR_FILE_INVALID, FTempName);
        return false;
    }
    // A link at the target's name gives way like a file, also one that points to nothing.
    if (platform::NameIsTaken(FFileName) && !platform::DeleteFile(FFileName)) {
        FailWithSystemError(TFailureKind::DeleteTarget, FFileName);
        return false;
    }
    if (!platform::RenameFileNoReplace(FTempName, FFileName)) {
        // Success with no target would be a lie; the temporary file keeps its name.
        FailWithSystemError(TFailureKind::Rename, FTempName);
        return false;
    }
    FResult = 0;
    platform::FlushFolder(
        platform::ExtractFilePath(FFileName)); // the rename is done; a failed flush changes nothing
    if (FTempInUse) {
        // Only now: should the rename fail (a folder put at the target's name), the complete file keeps
        // its state, and the next run needs nothing but the rename.
        ForgetState();
    }
    return true;
}

// The finished file takes the target's name only when the maker's signature holds for it (always, without a
// key or publisher); its data is on the disk by now. A file whose bytes fail the signature goes with its
// state: the next run fetches it anew. When no signature could be had (a mirror that serves it only later, no
// answer), the complete file and its state stay, so that the next run asks for the signature alone.
bool TDownloadCall::SignatureHolds() {
    switch (CheckSignature(FTempName)) {
    case TSignatureVerdict::Valid:
        return true;
    case TSignatureVerdict::Stopped:
        FResult = 1;
        return false;
    case TSignatureVerdict::Invalid:
        platform::DeleteFile(FTempName);
        ForgetState();
        break;
    default:
        break;
    }
    Fail(TFailureKind::Signature, 0, FInstallerCheck->Reason());
    return false;
}

TSignatureVerdict TDownloadCall::CheckSignature(const std::string& FileName) {
    if (!ChecksInstaller(FClient.Settings)) {
        return TSignatureVerdict::Valid;
    }
    if (!FInstallerCheck) {
        FInstallerCheck.emplace(FClient.Interface, FURL, FClient.Settings,
                                [this] { return StopRequested(); });
    }
    return FInstallerCheck->Check(FileName);
}

void TDownloadCall::ForgetState() {
    if (IsFilePresent(FStateName)) {
        platform::DeleteFile(FStateName);
    }
}

TDownloadCall::TNext TDownloadCall::Unsent(const TSendOutcome& Sent, TFailureKind Failed,
                                           TFailureKind Refused) {
    switch (Sent.Kind) {
    case TSendOutcome::Cancelled:
        return TNext::Stopped;
    case TSendOutcome::Refused:
        return Fail(Refused, Sent.Code, Sent.Reason);
    default:
        // No answer: the HEAD's text carries the system's message, the GET's the send's own text.
        return Fail(Failed, Sent.Code,
                    Failed == TFailureKind::RequestFailed ? FClient.LastError : std::string());
    }
}

TDownloadCall::TNext TDownloadCall::Fail(TFailureKind Kind, int Code, const std::string& Detail) {
    const TDownloadFailure Failure{Kind, Code, Detail};
    FClient.LastFailure = Failure;
    Report(Kind == TFailureKind::Raised ? dsError : dsFail, FailureText(Failure));
    return TNext::Ended;
}

TDownloadCall::TNext TDownloadCall::FailWithSystemError(TFailureKind Kind, const std::string& Detail) {
    return Fail(Kind, platform::GetLastError(), Detail);
}

bool TDownloadCall::Report(THttpDownloadStatus Status, const std::string& Message, std::int64_t Position,
                           std::int64_t Size, std::int64_t RemainTime, std::int64_t Speed) {
    if (!FCallback) {
        return false;
    }
    THttpDownloadInfo Info = MakeDownloadInfo(Status, FTag);
    Info.Position = Position;
    Info.Size = Size;
    Info.Message = Message.c_str();
    Info.RemainTime = RemainTime;
    Info.RemainTimeText.Assign(FormatRemainTime(RemainTime));
    Info.Speed = Speed;
    Info.SpeedText.Assign(FormatSpeed(static_cast<double>(Speed)));
    Info.ResultCode = FResult;
    if (Status == dsFail || Status == dsError) {
        FClient.LastError = Message;
    }
    bool Stop = false;
    FCallback(Info, Stop);
    return Stop;
}

bool TDownloadCall::StopRequested() const {
    return FClient.Settings.StopCheck && FClient.Settings.StopCheck();
}

bool TDownloadCall::TooLarge(std::uint64_t Length) const {
    return Length > static_cast<std::uint64_t>(std::max<std::int64_t>(FClient.Settings.MaxFileSize, 0));
}

bool TDownloadCall::TargetIsComplete(const TEntityFacts& Facts) const {
    return IsFilePresent(FFileName) && static_cast<std::uint64_t>(GetFileSize64(FFileName)) == Facts.Length &&
           GetFileWriteTime(FFileName) == Facts.LastModified;
}
