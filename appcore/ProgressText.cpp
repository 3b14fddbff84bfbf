/*
 * Turns the window's position and total into a rounded percentage, its caption and the bar's fill
 * width, and builds the speed line from a download report's own speed and time-left texts.
 */
#include "appcore/ProgressText.h"

#include "appcore/Texts.h"

#include <cmath>

std::int64_t ProgressPercent(std::int32_t Position, std::int32_t Total) {
    const double Percent = static_cast<double>(Position) / static_cast<double>(Total) * 100.0;
    return std::llround(Percent);
}

std::string ProgressText(std::int64_t Percent) {
    return KTextProgressBefore + std::to_string(Percent) + KTextProgressAfter;
}

std::int64_t ProgressFillWidth(std::int64_t Percent, int TrackWidth) {
    // Example: 42 percent of a 250-pixel track is 42 × 250 / 100 = 105 pixels.
    const std::int64_t Width = Percent * TrackWidth / 100;
    return Width < 0 ? 0 : Width;
}

std::int32_t Low32(std::int64_t Value) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(Value) & 0xFFFFFFFFu));
}

std::string SpeedLine(const THttpDownloadInfo& Info) {
    // A report counts as measured once its speed or its time left is non-zero. The finished check
    // comes first, so a complete file never shows a time left.
    const bool Measured = Info.Speed != 0 || Info.RemainTime != 0;
    if (Info.Size > 0 && Info.Position >= Info.Size) {
        return Measured ? Info.SpeedText.Str() + "  " + KTextFinished : std::string(KTextFinished);
    }
    if (!Measured) {
        return std::string();
    }
    return Info.SpeedText.Str() + "  " + KTextRemaining + Info.RemainTimeText.Str();
}
