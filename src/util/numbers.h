// Numbers: 64-bit bounds, digits in any radix, and numbers as the texts
// the program shows (decimals, megabytes, TRUE/FALSE).
#pragma once

#include <cstdint>

#include "util/text.h"

namespace zelkor {

// Digits by value, one copy for every file that writes or reads them.
inline constexpr char kRadixDigits[] = "0123456789ABCDEF";
// How the traces, switches and settings spell a flag; one copy for all files.
inline constexpr char kTrueText[] = "TRUE";
inline constexpr char kFalseText[] = "FALSE";

int64_t Min64(int64_t a, int64_t b);
int64_t Max64(int64_t a, int64_t b);
// Raised to `low` first, then lowered to `high`: with low > high, high wins.
int64_t EnsureRange64(int64_t value, int64_t low, int64_t high);

Text ZeroPad(int32_t n, int width);
// Digits "0123456789ABCDEF" by position after upper-casing and trimming; a
// character outside them counts as -1. Overflow wraps around.
int64_t ParseRadix(const Text& text, int base);
int64_t HexToInt64(const Text& text);

Text BoolToText(bool value);
// A value of 0 or more with `decimals` digits after the point, the last
// rounded half up.
Text FormatDecimals(double value, int decimals);
// Megabytes with 1 decimal above 10, 2 from 1, else 3.
Text FormatMegabytes(double bytes);

} // namespace zelkor
