// One connection of a parallel transfer, on a thread of its own: it takes a slice from the board, asks the
// server for exactly those bytes, holds the answer to the first answer of the transfer, and writes the body
// at its place in the temporary file; then it takes the next slice, until none is left, the transfer stops,
// or it fails (the failure goes to the board, which stops the others).
//
// It opens its own session and connection (a connection goes on serving its next request when the server
// keeps it open), or goes on with the call's, handed over with the answered request of the first slice.
#pragma once

#include "platform/File.h"
#include "platform/Inet.h"
#include "public/Answer.h"
#include "public/ClientRequest.h"
#include "public/ClientSettings.h"
#include "public/SliceBoard.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What every connection of one transfer asks with, and what it holds the answers to. It must outlive them.
struct TSliceSource {
    const TClientSettings* Settings = nullptr; // the call's: its stop check reads the board's stop flag
    std::string URL;                           // the file's address, encoded
    std::string ObjectName;                    // its path on the server
    bool IsHttps = false;
    std::vector<std::string> HeaderLines; // the caller's headers (CallerHeaderLines)
    std::string Validator;                // the If-Range value, "" for none
    std::string FileName;                 // the target (a web page is refused unless it is one)
    TAnswer First;                        // the first answer of the transfer: every other names the same file
    std::uint64_t Length = 0;
    std::int32_t Attempts = 1;
};

// A session, a connection and a request, closed in that order's reverse.
struct TInetHandles {
    platform::inet::HSession Session;
    platform::inet::HConnection Connection;
    platform::inet::HRequest Request;
};

// A slice whose request has gone out, with the bytes that request asked for.
struct TAskedSlice {
    std::size_t Slice = 0;
    TByteRange Asked;
};

class TSliceConnection {
public:
    TSliceConnection(const TSliceSource& Source, TSliceBoard& Board, const platform::TFile& File);
    TSliceConnection(const TSliceConnection&) = delete;
    TSliceConnection& operator=(const TSliceConnection&) = delete;

    // Fetches slices until none is left, the transfer stops, or this connection fails; then closes its
    // handles and tells the board it has ended. With First, Handles are the call's, their request answered
    // for that slice (and checked); without, the connection opens its own.
    void Run(TInetHandles Handles, std::optional<TAskedSlice> First);

private:
    // Fetches a slice whose request has been answered. False when the connection ends: it failed (on the
    // board), or the transfer stops.
    bool Fetch(const TAskedSlice& Slice);
    bool Ask(TByteRange Asked);
    bool EndsHere();
    bool Failed(TFailureKind Kind, int Code = 0, const std::string& Detail = std::string(),
                bool WrongPart = false);
    bool FailedWithSystemError(TFailureKind Kind);

    const TSliceSource& FSource;
    TSliceBoard& FBoard;
    const platform::TFile& FFile;
    std::string FLastError; // the send's texts, of this connection alone
    TClientRequests FRequests;
    TInetHandles FHandles;
    std::unique_ptr<char[]> FBuffer;
    std::size_t FBufferSize = 0;
};
