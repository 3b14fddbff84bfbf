/*
 * Writes the INI-form state file that records a server's entity facts for a temporary download
 * file, and decides from that text whether to start over, resume or take the file as complete.
 * DecideResume parses the text twice: once inside StateMatches to compare length, date and entity
 * tag with the server's, and once more to read OneStream and Ranges. The decision's Kind stays
 * StartOver at every early return; only the final tests set Resume or Complete.
 */
#include "public/ResumeDecision.h"

#include "platform/IniFile.h"

namespace {

const char* const Section = "server";
const char* const KeyContentLen = "ContentLen";
const char* const KeyLastModified = "LastModified";
const char* const KeyETag = "ETag";
const char* const KeyRanges = "Ranges";
const char* const KeyOneStream = "OneStream";

// An entity tag as the profile reader returns it: a value in matching quotes loses them.
std::string AsStored(const std::string& ETag) {
    // Both ends must be the same quote character: "abc" becomes abc, while "abc' and a lone " stay
    // as they are.
    if (ETag.size() >= 2 && ETag.front() == ETag.back() && (ETag.front() == '"' || ETag.front() == '\'')) {
        return ETag.substr(1, ETag.size() - 2);
    }
    return ETag;
}

bool StateMatches(const std::string& StateText, const TEntityFacts& Server) {
    platform::TIniDocument State;
    State.Parse(StateText);
    // A missing ContentLen reads as "0", which never matches here, because DecideResume turns away
    // a server length of 0 before calling this.
    if (State.Read(Section, KeyContentLen).value_or("0") != std::to_string(Server.Length)) {
        return false;
    }
    if (Server.LastModified != 0 && State.Read(Section, KeyLastModified).value_or("") !=
                                        platform::FormatDateTimeIso(Server.LastModified)) {
        return false;
    }
    const std::string Stored = State.Read(Section, KeyETag).value_or("");
    // The server's tag is stripped of its quotes before comparing, since the stored value comes
    // back from the reader already stripped.
    return Server.ETag.empty() || Stored.empty() || Stored == AsStored(Server.ETag);
}

} // namespace

std::string StateFileText(const TEntityFacts& Facts, const TTransferState& Transfer) {
    platform::TIniDocument State;
    State.Write(Section, KeyContentLen, std::to_string(Facts.Length));
    State.Write(Section, KeyLastModified, platform::FormatDateTimeIso(Facts.LastModified));
    if (!Facts.ETag.empty()) {
        State.Write(Section, KeyETag, Facts.ETag);
    }
    if (Transfer.Arrived) {
        State.Write(Section, KeyRanges, Transfer.Arrived->Text());
    }
    if (Transfer.OneStream) {
        State.Write(Section, KeyOneStream, "1");
    }
    return State.Serialize();
}

TResumeDecision DecideResume(const std::optional<std::string>& StateText, const TEntityFacts& Server,
                             std::optional<std::uint64_t> TempSize) {
    TResumeDecision Decision;
    // Length 0 is tested first, so a server that announces no length never reaches the state file.
    if (Server.Length == 0 || !StateText || !StateMatches(*StateText, Server)) {
        return Decision;
    }
    platform::TIniDocument State;
    State.Parse(*StateText);
    Decision.OneStream = State.Read(Section, KeyOneStream).value_or("") == "1";
    // A temporary file longer than the entity cannot be part of it.
    if (!TempSize || *TempSize > Server.Length) {
        return Decision;
    }
    TByteRanges Arrived = TByteRanges::Prefix(*TempSize);
    if (const std::optional<std::string> Ranges = State.Read(Section, KeyRanges)) {
        const std::optional<TByteRanges> Parsed = TByteRanges::Parse(*Ranges);
        // A Ranges value that fails to parse, or reaches past the length, discards everything
        // rather than trusting part of it.
        if (!Parsed || Parsed->End() > Server.Length) {
            return Decision;
        }
        Arrived = *Parsed;
        Arrived.CutAt(*TempSize); // a part the file does not reach has not arrived
    }
    if (Decision.OneStream) {
        // For example, arrived [0,100) and [200,300) becomes [0,100): the rest comes in one stream
        // from 100.
        Arrived = TByteRanges::Prefix(Arrived.PrefixEnd());
    }
    // Total counts covered bytes, so equality with the length means every byte is present.
    if (Arrived.Total() == Server.Length) {
        Decision.Kind = TResumeDecision::Complete;
    } else if (!Arrived.Empty()) {
        Decision.Kind = TResumeDecision::Resume;
    }
    if (Decision.Kind != TResumeDecision::StartOver) {
        Decision.StartPos = Arrived.PrefixEnd();
        Decision.Arrived = Arrived;
    }
    return Decision;
}
