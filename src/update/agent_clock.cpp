#include "update/agent_clock.h"

#include "util/dates.h"
#include "util/numbers.h"

namespace zelkor {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Days since 1 March of year 0 in the proleptic Gregorian calendar, shifted
// so that 30 December 1899 is day 0.
int64_t DayNumber(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 693899; // 693899: day number of 1899-12-30
}

int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

} // namespace

int64_t AgentClockOf(const LocalDateTime& when, int milliseconds) {
    return DayNumber(when.year, when.month, when.day) * kSecondsPerDay + when.hour * 3600 +
           when.minute * 60 + when.second + (milliseconds >= 500 ? 1 : 0);
}

LocalDateTime DateTimeOfAgentClock(int64_t seconds) {
    // Clamped to years 1 to 9999, the range a date text can show. From there
    // on the day count is positive and small: 32-bit arithmetic holds it.
    seconds = EnsureRange64(seconds, -693593 * kSecondsPerDay, 2958466 * kSecondsPerDay - 1);
    const int64_t dayIndex = FloorDiv(seconds, kSecondsPerDay);
    const int32_t inDay = int32_t(seconds - dayIndex * kSecondsPerDay);
    const int32_t days = int32_t(dayIndex) + 693899;
    const int32_t era = days / 146097;
    const int32_t dayOfEra = days - era * 146097;
    const int32_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int32_t mp = (5 * dayOfYear + 2) / 153;
    const int32_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const int32_t month = mp < 10 ? mp + 3 : mp - 9;
    const int32_t year = yearOfEra + era * 400 + (month <= 2);
    return LocalDateTime{year, month, day, inDay / 3600, inDay / 60 % 60, inDay % 60};
}

Text ReadableAgentTime(int64_t seconds) {
    return FormatDateTimeDMY(DateTimeOfAgentClock(seconds), ':');
}

} // namespace zelkor
