/*
 * Reads the local clock and the user's time separator and hands them to the portable date
 * formatters.
 */
#include "util/dates.h"

#include <windows.h>

namespace zelkor {
namespace {

char TimeSeparator() {
    char value[8];
    // The count includes the closing NUL, so a result above 1 means at least one character; only
    // that first character is used, and ':' is the fallback.
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, value, sizeof value) > 1) return value[0];
    return ':';
}

LocalDateTime Now() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LocalDateTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

} // namespace

Text SystemDateDMY() {
    return FormatDateDMY(Now());
}

Text SystemDateTimeDMY() {
    return FormatDateTimeDMY(Now(), TimeSeparator());
}

} // namespace zelkor
