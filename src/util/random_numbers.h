// Random numbers: a decimal text in a range, and bits for names nobody may
// guess.
#pragma once

#include <cstdint>

#include "util/text.h"

namespace zelkor {

// Decimal text of low + bits mod (high - low + 1); `low` when high <= low.
Text RandomIntTextFrom(uint64_t randomBits, int64_t low, int64_t high);
// Spreads a clock reading over all 64 bits, so nearby readings differ widely.
uint64_t MixRandomBits(uint64_t seed);

// Windows layer: from the clock, and from the platform's random source.
Text RandomIntText(int64_t low, int64_t high);
uint64_t SystemRandomBits();

} // namespace zelkor
