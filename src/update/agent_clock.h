// The agent clock: local date and time as seconds since 30 December 1899
// 00:00, the moment in which the installed descriptor keeps its schedule.
#pragma once

#include <cstdint>

#include "util/dates.h"
#include "util/text.h"

namespace zelkor {

// Seconds of 1 January 2000 00:00 local time on the agent clock.
constexpr int64_t kAgentClockYear2000 = 3155846400;

// Rounded to the nearest whole second.
int64_t AgentClockOf(const LocalDateTime& when, int milliseconds);
LocalDateTime DateTimeOfAgentClock(int64_t seconds);
// "05-MAR-2008  14:07:09": the readable companion of a schedule time.
Text ReadableAgentTime(int64_t seconds);

// Seconds since 1970-01-01 00:00 UTC of a platform time stamp (100 ns
// units since 1601-01-01 UTC): a publication's expiry does not follow the
// local clock.
inline int64_t UtcSecondsOfStamp(uint64_t stamp) {
    return int64_t(stamp / 10000000) - 11644473600LL;
}

// Windows layer: the current local time on the agent clock, and UTC.
int64_t AgentNow();
int64_t UtcNow();

} // namespace zelkor
