// The local time as the system's clock and time zone give it.
#include "platform/win32/WindowsApi.h"

#include "platform/LocalTime.h"

namespace platform {

TSystemTime LocalNow() {
    SYSTEMTIME Now{};
    ::GetLocalTime(&Now);
    TSystemTime Result;
    Result.Year = Now.wYear;
    Result.Month = Now.wMonth;
    Result.DayOfWeek = Now.wDayOfWeek;
    Result.Day = Now.wDay;
    Result.Hour = Now.wHour;
    Result.Minute = Now.wMinute;
    Result.Second = Now.wSecond;
    Result.Milliseconds = Now.wMilliseconds;
    return Result;
}

} // namespace platform
