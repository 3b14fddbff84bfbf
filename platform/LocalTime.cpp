#include "platform/LocalTime.h"

#include <ctime>

namespace platform {

TSystemTime LocalNow() {
    timespec Now{};
    ::clock_gettime(CLOCK_REALTIME, &Now);
    tm Local{};
    ::localtime_r(&Now.tv_sec, &Local);
    TSystemTime Result;
    Result.Year = static_cast<std::uint16_t>(Local.tm_year + 1900);
    Result.Month = static_cast<std::uint16_t>(Local.tm_mon + 1);
    Result.DayOfWeek = static_cast<std::uint16_t>(Local.tm_wday);
    Result.Day = static_cast<std::uint16_t>(Local.tm_mday);
    Result.Hour = static_cast<std::uint16_t>(Local.tm_hour);
    Result.Minute = static_cast<std::uint16_t>(Local.tm_min);
    Result.Second = static_cast<std::uint16_t>(Local.tm_sec);
    Result.Milliseconds = static_cast<std::uint16_t>(Now.tv_nsec / 1000000);
    return Result;
}

} // namespace platform
