// The progress page's rules: the percentage from the position and total the window keeps, its text and the
// bar's fill, and the speed line under the bar, which keltrima-get prints as well.
#pragma once

#include <cstdint>
#include <string>

#include "public/HttpClientIntf.h"

// The position as a whole percentage of the total, rounded to the nearest, halves away from zero. No upper
// clamp: a position beyond the total yields more than 100.
std::int64_t ProgressPercent(std::int32_t Position, std::int32_t Total);
// "正在下载(42%)".
std::string ProgressText(std::int64_t Percent);
// The fill's width in a track TrackWidth wide: Percent × TrackWidth ÷ 100, the division truncating. Taken in
// 64 bits, so that a far-off position cannot overflow it; never below 0, and no upper clamp.
std::int64_t ProgressFillWidth(std::int64_t Percent, int TrackWidth);
// The low 32 bits of a 64-bit count, as the signed number the progress display works with.
std::int32_t Low32(std::int64_t Value);

// The speed line of a progress report: "1.50MB/s  剩余 00:00:10" with the report's own texts; empty until
// the first second of the transfer has been measured (the report then carries neither speed nor time left);
// and once the whole file is in, "已完成" after the last speed measured, instead of a time left that no
// longer means anything.
std::string SpeedLine(const THttpDownloadInfo& Info);
