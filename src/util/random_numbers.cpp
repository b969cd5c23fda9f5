#include "util/random_numbers.h"

namespace zelkor {

Text RandomIntTextFrom(uint64_t randomBits, int64_t low, int64_t high) {
    if (high <= low) return IntToText(low);
    // Unsigned arithmetic: the span of the widest range does not fit int64.
    const uint64_t span = static_cast<uint64_t>(high) - static_cast<uint64_t>(low) + 1;
    const uint64_t offset = span == 0 ? randomBits : randomBits % span;
    return IntToText(static_cast<int64_t>(static_cast<uint64_t>(low) + offset));
}

uint64_t MixRandomBits(uint64_t seed) {
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace zelkor
