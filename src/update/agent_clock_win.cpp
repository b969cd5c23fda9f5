/*
 * Reads the platform's local clock and UTC file time, then turns them into agent-clock seconds and
 * Unix seconds through the shared converters.
 */
#include "update/agent_clock.h"

#include <windows.h>

namespace zelkor {

int64_t AgentNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const LocalDateTime when{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    return AgentClockOf(when, now.wMilliseconds);
}

int64_t UtcNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return UtcSecondsOfStamp((uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

} // namespace zelkor
