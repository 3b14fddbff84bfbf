// The resume decision and the state file it rests on, without files or a server: the state file's text,
// the server's facts and the temporary file's size go in, the decision comes out.
#pragma once

#include "platform/DateTime.h"
#include "public/ByteRanges.h"

#include <cstdint>
#include <optional>
#include <string>

// What a server announces about the file at a URL: the entity's length, its date and its entity tag. The
// state file records these for the temporary file beside the target.
struct TEntityFacts {
    std::uint64_t Length = 0;             // 0: no length announced
    platform::TDateTime LastModified = 0; // 0: no date
    std::string ETag;                     // empty: none
};

// How the temporary file was being filled, beside the entity's facts.
struct TTransferState {
    // The parts that have arrived, when the file is filled in several places at once; none when it is filled
    // from its start in one stream, so that its size tells what has arrived.
    std::optional<TByteRanges> Arrived;
    // The server answered a request for a part wrongly: the rest comes in one stream.
    bool OneStream = false;
};

// The state file's text for these facts: section "server" with "ContentLen" (the length in decimal),
// "LastModified" ("yyyy-mm-dd hh:nn:ss", 1899-12-30 00:00:00 for no date) and, when there is one, "ETag";
// then, when the state has them, "Ranges" (the parts that have arrived, TByteRanges::Text, empty for none)
// and "OneStream=1"; CR LF line ends. Without them it is the text every earlier version wrote.
std::string StateFileText(const TEntityFacts& Facts, const TTransferState& State = TTransferState());

struct TResumeDecision {
    enum TKind {
        StartOver, // fetch the whole file into an emptied temporary file
        Resume,    // fetch what has not arrived (from StartPos when that is all of it)
        Complete,  // the temporary file is the whole file already: it becomes the target as it is
    };
    TKind Kind = StartOver;
    std::uint64_t StartPos = 0; // with Resume: the end of the part that begins the file
    TByteRanges Arrived;        // with Resume and Complete: what the temporary file holds
    bool OneStream = false;     // the state asks for one stream (also when the decision starts over)
};

// Continue the temporary file only while the server announces what the state file recorded for it:
// - with no length from the server, or no temporary file from an earlier run (TempSize none), start over;
// - the state matches when its "ContentLen" text is the length in decimal (a leading zero is another text),
//   its "LastModified" text is the date (not compared when the server sends none) and its "ETag" is the
//   server's (not compared when either side has none); a missing state (StateText none) never matches;
// - without "Ranges", the temporary file holds its first bytes: a match with a shorter temporary file
//   resumes at its size, with one of exactly the length is complete, and with an empty or a longer one
//   starts over;
// - with "Ranges", the temporary file holds those parts (as far as it reaches): they must be in the form
//   StateFileText writes, within the length, and the file no longer than it, else it starts over; it is
//   complete when they cover the whole length, it starts over when none is left, and it resumes otherwise,
//   StartPos the end of the part that begins the file; "OneStream" keeps only that part (the rest comes in
//   one stream).
TResumeDecision DecideResume(const std::optional<std::string>& StateText, const TEntityFacts& Server,
                             std::optional<std::uint64_t> TempSize);
