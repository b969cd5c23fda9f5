/*
 * Builds the day-month-year texts from a LocalDateTime: each number is zero-padded, the month name
 * is taken from kMonthList, and FillText joins the parts.
 */
#include "util/dates.h"

#include "util/lists.h"
#include "util/numbers.h"

namespace zelkor {

const char kMonthList[] = "||JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC|";

Text FormatDateDMY(const LocalDateTime& date) {
    return FillText("%-%-%", ZeroPad(date.day, 2), ListItem(kMonthList, date.month, Text()),
                    ZeroPad(date.year, 4));
}

Text FormatDateTimeDMY(const LocalDateTime& dateTime, char timeSeparator) {
    const Text separator(1, timeSeparator);
    // Each % takes the next argument in turn, so the two spaces before the hour are what part the
    // date from the time.
    return FillText("%  %%%%%", FormatDateDMY(dateTime), ZeroPad(dateTime.hour, 2), separator,
                    ZeroPad(dateTime.minute, 2), separator, ZeroPad(dateTime.second, 2));
}

} // namespace zelkor
