#include "public/SliceConnection.h"

#include "platform/LastError.h"

#include <exception>
#include <utility>

namespace inet = platform::inet;

namespace {

// Every 8 MiB that arrive over all connections start the write-back of the file's data, as one stream does.
constexpr std::uint64_t WriteBackStep = 8 * 1024 * 1024;
constexpr std::uint32_t AddAndReplace = inet::HTTP_ADDREQ_FLAG_ADD | inet::HTTP_ADDREQ_FLAG_REPLACE;

} // namespace

TSliceConnection::TSliceConnection(const TSliceSource& Source, TSliceBoard& Board,
                                   const platform::TFile& File)
    : FSource(Source), FBoard(Board), FFile(File), FRequests(*Source.Settings, FLastError) {}

void TSliceConnection::Run(TInetHandles Handles, std::optional<TAskedSlice> First) {
    FHandles = std::move(Handles);
    try {
        std::optional<TAskedSlice> Slice = First;
        const auto Next = [&] {
            Slice.reset();
            if (const std::optional<std::size_t> Taken = FBoard.Take()) {
                Slice = TAskedSlice{*Taken, FBoard.Range(*Taken)};
                if (!Ask(Slice->Asked)) {
                    Slice.reset();
                }
            }
        };
        if (!FRequests._AllocateReadBuffer(FBuffer, FBufferSize)) {
            FailedWithSystemError(TFailureKind::Buffer);
        } else if (!Slice) {
            Next();
        }
        while (Slice && FBuffer && !FBoard.Stopped() && Fetch(*Slice)) {
            Next();
        }
    } catch (const std::exception& E) {
        Failed(TFailureKind::Raised, 0, E.what());
    } catch (...) {
        Failed(TFailureKind::Raised, 0, "未知错误");
    }
    FHandles = TInetHandles();
    FBuffer.reset();
    FBoard.Ended();
}

bool TSliceConnection::Fetch(const TAskedSlice& Slice) {
    std::uint64_t At = Slice.Asked.First;
    for (;;) {
        const std::uint64_t Want = FBoard.Claim(Slice.Slice, FBufferSize);
        if (Want == 0) {
            break;
        }
        std::size_t Count = 0;
        if (!inet::InternetReadFile(*FHandles.Request, FBuffer.get(), static_cast<std::size_t>(Want),
                                    Count)) {
            return FailedWithSystemError(TFailureKind::Read);
        }
        if (Count == 0) {
            return Failed(TFailureKind::SizeMismatch); // the body ended before the range did
        }
        if (!FFile.WriteAt(FBuffer.get(), Count, static_cast<std::int64_t>(At))) {
            return FailedWithSystemError(TFailureKind::Write);
        }
        At += Count;
        const std::uint64_t Arrived = FBoard.Advance(Slice.Slice, Count);
        if (Arrived / WriteBackStep != (Arrived - Count) / WriteBackStep) {
            FFile.StartWriteBack(0, 0);
        }
    }
    // A slice that another connection took the end of stops early: the rest of its answer is not needed.
    const bool Whole = At == Slice.Asked.End;
    if (Whole && !EndsHere()) {
        return false;
    }
    FHandles.Request.reset();
    return true;
}

// Asks for exactly the bytes Asked, and takes the answer only when it is those bytes of the same file.
bool TSliceConnection::Ask(TByteRange Asked) {
    if (!FHandles.Connection) {
        std::string ObjectName = FSource.URL;
        std::string ErrorText;
        bool IsHttps = false;
        if (!FRequests._CreateInternetConnect(ObjectName, FHandles.Session, FHandles.Connection, ErrorText,
                                              IsHttps)) {
            return Failed(TFailureKind::Connect, 0, ErrorText);
        }
    }
    FHandles.Request = inet::HttpOpenRequest(*FHandles.Connection, "GET", FSource.ObjectName, "HTTP/1.1",
                                             FSource.IsHttps ? HttpsRequestFlags : HttpRequestFlags);
    if (!FHandles.Request ||
        !AddRequestHeaders(*FHandles.Request, FSource.HeaderLines, true, Asked.First, Asked.End - 1) ||
        (!FSource.Validator.empty() &&
         !inet::HttpAddRequestHeaders(*FHandles.Request, "If-Range:" + FSource.Validator, AddAndReplace))) {
        return Failed(TFailureKind::Headers);
    }
    TSendOutcome Sent;
    if (!FRequests._SendRequest(FHandles.Request.get(), FSource.Attempts, nullptr, &Sent)) {
        const std::optional<TDownloadFailure> Failure =
            FailureOfSend(Sent, TFailureKind::RequestFailed, TFailureKind::RequestRefused, FLastError);
        return Failure && Failed(Failure->Kind, Failure->Code, Failure->Detail);
    }
    const TAnswer Answer = ReadAnswer(*FHandles.Request);
    if (const std::optional<TFailureKind> Refusal = RefusalOf(Answer, FSource.FileName)) {
        return Failed(*Refusal);
    }
    if (Answer.Status != 206) {
        // The whole file (or another version of it) in place of the part: not what this slice needs.
        return Failed(TFailureKind::RangeMismatch, 0, "", true);
    }
    if (const std::optional<TFailureKind> Fault = PartFault(Answer, Asked, FSource.Length)) {
        return Failed(*Fault, 0, "", true);
    }
    if (!SameFileAs(Answer, FSource.First)) {
        return Failed(TFailureKind::OtherVersion);
    }
    return true;
}

// After all the bytes asked, the body must end: more would be no copy of that range.
bool TSliceConnection::EndsHere() {
    char Byte = 0;
    std::size_t Count = 0;
    if (!inet::InternetReadFile(*FHandles.Request, &Byte, 1, Count)) {
        return FailedWithSystemError(TFailureKind::Read);
    }
    return Count == 0 || Failed(TFailureKind::SizeMismatch, 0, "", true);
}

// Always false. A failure that the stop of the transfer caused (a wait cancelled) is none of this
// connection's.
bool TSliceConnection::Failed(TFailureKind Kind, int Code, const std::string& Detail, bool WrongPart) {
    if (!(Code == platform::ERROR_INTERNET_OPERATION_CANCELLED && FBoard.Stopped())) {
        FBoard.Fail(TSliceFailure{TDownloadFailure{Kind, Code, Detail}, WrongPart});
    }
    return false;
}

bool TSliceConnection::FailedWithSystemError(TFailureKind Kind) {
    return Failed(Kind, platform::GetLastError());
}
