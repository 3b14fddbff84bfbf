/*
 * Fills the client interface's fixed-size records: a counted 16-byte text cut to fit, and a
 * download report set to begin-report defaults.
 */
#include "public/HttpClientIntf.h"

#include "public/ClientText.h"

#include <cstring>

void TShortString16::Assign(const std::string& Value) {
    std::size_t Len = Value.size() < sizeof Text ? Value.size() : sizeof Text;
    if (Len < Value.size()) {
        // Cut on a character boundary: never half a UTF-8 sequence.
        while (Len > 0 && (static_cast<unsigned char>(Value[Len]) & 0xC0) == 0x80) {
            // Value[Len] is the first byte left out; while it is a continuation byte its sequence
            // began earlier, so Len steps back until it sits on that sequence's lead byte.
            --Len;
        }
    }
    // Zeroing first leaves no stale bytes past Length.
    std::memset(Text, 0, sizeof Text);
    std::memcpy(Text, Value.data(), Len);
    Length = static_cast<std::uint8_t>(Len);
}

THttpDownloadInfo MakeDownloadInfo(THttpDownloadStatus Status, std::int32_t Tag) {
    THttpDownloadInfo Info;
    Info.Reserved = 1;
    Info.Status = Status;
    Info.Tag = Tag;
    Info.ResultCode = -1;
    Info.RemainTimeText.Assign(FormatRemainTime(0));
    Info.SpeedText.Assign(FormatSpeed(0));
    return Info;
}
