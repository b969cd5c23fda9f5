// Dates: a local date and time, and its texts ("09-DEC-2007").
#pragma once

#include "util/text.h"

namespace zelkor {

struct LocalDateTime {
    int year, month, day, hour, minute, second;
};

// "||JAN|FEB|...|DEC|": item m is month m.
extern const char kMonthList[];
// "09-DEC-2007".
Text FormatDateDMY(const LocalDateTime& date);
// "09-DEC-2007  14:05:09", with the user's time separator.
Text FormatDateTimeDMY(const LocalDateTime& dateTime, char timeSeparator);

// Windows layer: today, and now with the user's time separator.
Text SystemDateDMY();
Text SystemDateTimeDMY();

} // namespace zelkor
