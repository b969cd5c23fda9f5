#include "stub/int64_division.h"

namespace zelkor {

std::uint64_t DivideU64(std::uint64_t n, std::uint64_t d, std::uint64_t* remainder) {
    if (d == 0) {
        *remainder = n;
        return ~std::uint64_t(0);
    }
    // Most calls divide numbers that fit 32 bits: one hardware division.
    if ((n >> 32) == 0 && (d >> 32) == 0) {
        const std::uint32_t n32 = std::uint32_t(n), d32 = std::uint32_t(d);
        *remainder = n32 % d32;
        return n32 / d32;
    }
    // Shift and subtract from the highest set bit of `n`. The bit shifted
    // out of `rest` stands for 2^64, which is more than any divisor.
    std::uint64_t quotient = 0, rest = 0;
    for (int bit = n ? 63 - __builtin_clzll(n) : -1; bit >= 0; --bit) {
        const bool carry = (rest >> 63) != 0;
        rest = (rest << 1) | ((n >> bit) & 1);
        if (carry || rest >= d) {
            rest -= d;
            quotient |= std::uint64_t(1) << bit;
        }
    }
    *remainder = rest;
    return quotient;
}

std::int64_t DivideS64(std::int64_t n, std::int64_t d, std::int64_t* remainder) {
    const std::uint64_t magnitudeN = n < 0 ? 0 - std::uint64_t(n) : std::uint64_t(n);
    const std::uint64_t magnitudeD = d < 0 ? 0 - std::uint64_t(d) : std::uint64_t(d);
    std::uint64_t rest = 0;
    std::uint64_t quotient = DivideU64(magnitudeN, magnitudeD, &rest);
    if ((n < 0) != (d < 0)) quotient = 0 - quotient;
    *remainder = std::int64_t(n < 0 ? 0 - rest : rest);
    return std::int64_t(quotient);
}

} // namespace zelkor
