// The local wall-clock time, as the user's clock shows it: what the daily log names its files and stamps its
// lines with. Everything else in the layers keeps UTC (platform/DateTime.h).
#pragma once

#include "platform/DateTime.h"

namespace platform {

// Now in the local time zone, to the millisecond (DayOfWeek 0 = Sunday).
TSystemTime LocalNow();

} // namespace platform
