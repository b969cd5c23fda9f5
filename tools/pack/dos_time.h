// DOS date-times (date in the high 16 bits, time in the low, local time,
// two-second steps), as the block headers store a file's modification time.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace zelkor {

// Times before 1980 or after 2107 are clamped to the range DOS can hold.
// Local time, or UTC (for builds that must not depend on where they ran).
uint32_t DosDateTimeFromTime(std::time_t when, bool utc = false);
// False when a field is out of range.
bool TimeFromDosDateTime(uint32_t dosDateTime, std::time_t* when);
// "YYYY-MM-DDTHH:MM:SS", or "none" for 0 and "invalid" for bad fields.
std::string DosDateTimeText(uint32_t dosDateTime);

// "YYYY-MM-DD HH:MM:SS UTC" of seconds since 1970 ("?" out of range).
std::string UtcText(int64_t seconds);

// SOURCE_DATE_EPOCH, the reproducible builds' convention: the time a build
// stands for, in seconds since 1970-01-01 UTC. False when it is not set, or
// not such a number.
bool SourceDateEpoch(int64_t* seconds);

} // namespace zelkor
