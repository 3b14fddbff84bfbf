// The progress page's rules: the percentage, its text, the bar's fill, and the speed line that the window and
// keltrima-get share.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "appcore/ProgressText.h"
#include "public/ClientText.h"
#include "public/HttpClientImpl.h"

namespace {

TEST(ProgressTextTest, PercentTextAndFillForATableOfPositions) {
    struct TCase {
        const char* What;
        std::int32_t Position;
        std::int32_t Total;
        const char* Text;
        std::int64_t Width; // in a track of 551 pixels
    };
    const TCase cases[] = {
        {"nothing yet", 0, 100, "正在下载(0%)", 0},
        {"half a percent step rounds up", 1, 200, "正在下载(1%)", 5},
        {"just below half rounds down", 4999, 1000000, "正在下载(0%)", 0},
        {"50 % of 551 is 275", 500, 1000, "正在下载(50%)", 275},
        {"a quarter", 250, 1000, "正在下载(25%)", 137},
        {"complete", 3000000, 3000000, "正在下载(100%)", 551},
        {"no upper clamp", 150, 100, "正在下载(150%)", 826},
        {"a position from a report beyond 2 GiB is negative: no fill", -5, 100, "正在下载(-5%)", 0},
        {"the largest position", INT32_MAX, 1, "正在下载(214748364700%)", 1183263489497},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // ProgressPercent rounds half up: 1 of 200 is 0.5 % and gives 1, while 4999 of 1000000 is
        // 0.4999 % and gives 0. Its 64-bit result holds INT32_MAX * 100 without overflow.
        const std::int64_t percent = ProgressPercent(c.Position, c.Total);
        EXPECT_EQ(ProgressText(percent), c.Text);
        // The fill is percent * 551 / 100, cut down to a whole pixel: 275.5 gives 275 and 137.75
        // gives 137. There is no cap above, and anything below zero gives no fill.
        EXPECT_EQ(ProgressFillWidth(percent, 551), c.Width);
    }
    // A report's 64-bit counts are taken by their low 32 bits.
    EXPECT_EQ(Low32((std::int64_t{1} << 32) + 250), 250);
    // A value with all 32 bits set reads as -1, the kind of negative position the table's report
    // beyond 2 GiB carries.
    EXPECT_EQ(Low32(std::int64_t{0xFFFFFFFF}), -1);
}

THttpDownloadInfo Report(std::int64_t Position, std::int64_t Size, std::int64_t Speed,
                         std::int64_t RemainTime) {
    THttpDownloadInfo info = MakeDownloadInfo(dsProgress, 0);
    info.Position = Position;
    info.Size = Size;
    info.Speed = Speed;
    // Speed is in bytes per second: 1572864 is 1.5 × 1048576 and shows as 1.50MB/s, while 1024
    // still shows as 1024.00B/s.
    info.SpeedText.Assign(FormatSpeed(static_cast<double>(Speed)));
    info.RemainTime = RemainTime;
    // The time left is in milliseconds, so 83000 shows as 00:01:23, and -1 shows as --:--:--.
    info.RemainTimeText.Assign(FormatRemainTime(RemainTime));
    return info;
}

TEST(ProgressTextTest, SpeedLine) {
    struct TCase {
        const char* What;
        THttpDownloadInfo Info;
        const char* Line;
    };
    const TCase cases[] = {
        {"measured", Report(250, 1000, 1572864, 10000), "1.50MB/s  剩余 00:00:10"},
        {"over a minute left", Report(250, 1000, 2621440, 83000), "2.50MB/s  剩余 00:01:23"},
        {"before the first second is measured: nothing rather than 0.00B/s", Report(10, 1000, 0, 0), ""},
        {"a speed with the time left unknown", Report(10, 1000, 1024, -1), "1024.00B/s  剩余 --:--:--"},
        {"the last second's time left is gone at the end", Report(1000, 1000, 1572864, 1000),
         "1.50MB/s  已完成"},
        {"a file fetched within a second", Report(1000, 1000, 0, 0), "已完成"},
        {"no size announced: never finished", Report(5000, 0, 1024, -1), "1024.00B/s  剩余 --:--:--"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A speed of 0 drops the speed part of the line. A position equal to a non-zero size
        // replaces the time left with the finished text, and a size of 0 never counts as finished.
        EXPECT_EQ(SpeedLine(c.Info), c.Line);
    }
}

} // namespace
