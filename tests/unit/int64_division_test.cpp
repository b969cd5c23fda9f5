/*
 * Checks DivideU64 and DivideS64 against the compiler's own / and % operators, on hand-picked edge
 * operands and on seeded random ones. The two helpers run each operand pair through the function
 * under test and compare the returned quotient and the written remainder with the built-in
 * results. The last test covers the two inputs the built-in operators cannot take: a zero divisor,
 * and the signed minimum divided by -1, where the functions return fixed values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "stub/int64_division.h"

namespace zelkor {
namespace {

using U = std::uint64_t;
using S = std::int64_t;
// These limits serve as edge operands, and as the expected results of the non-trapping cases.
constexpr U kMaxU = std::numeric_limits<U>::max();
constexpr S kMaxS = std::numeric_limits<S>::max();
constexpr S kMinS = std::numeric_limits<S>::min();

// rest starts at 12345, so a call that never writes the remainder fails the second check, unless
// the true remainder happens to be 12345.
void ExpectUnsigned(U n, U d) {
    SCOPED_TRACE(testing::Message() << n << " / " << d);
    U rest = 12345;
    EXPECT_EQ(DivideU64(n, d, &rest), n / d);
    EXPECT_EQ(rest, n % d);
}

// The built-in signed operators truncate toward zero, and the remainder takes the dividend's sign:
// -7 / 2 gives -3, remainder -1. DivideS64 must match both.
void ExpectSigned(S n, S d) {
    SCOPED_TRACE(testing::Message() << n << " / " << d);
    S rest = 12345;
    EXPECT_EQ(DivideS64(n, d, &rest), n / d);
    EXPECT_EQ(rest, n % d);
}

// The edges of both paths: 32-bit operands, divisors above 2^32 and above
// 2^63 (where the shifted remainder carries out), powers of two and their
// neighbours, and random operands of every bit length.
TEST(Int64Division, UnsignedMatchesTheCompiler) {
    const U edges[] = {0,
                       1,
                       2,
                       3,
                       7,
                       10,
                       0xFFFF,
                       0x10000,
                       0xFFFFFFFF,
                       0x100000000,
                       0x100000001,
                       0x7FFFFFFFFFFFFFFF,
                       0x8000000000000000,
                       0x8000000000000001,
                       kMaxU - 1,
                       kMaxU};
    // Every ordered pair of the 16 edges except zero divisors: 16 * 15 = 240 calls.
    for (U n : edges)
        for (U d : edges)
            if (d) ExpectUnsigned(n, d);
    // A fixed seed makes the random operands the same on every run.
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        // A shift of 0 to 63 bits varies the bit length of each operand. A shift of 60 leaves at
        // most 4 bits, so small divisors and short dividends come up often.
        const U n = random() >> (random() % 64);
        const U d = random() >> (random() % 64);
        if (d) ExpectUnsigned(n, d);
    }
}

TEST(Int64Division, SignedTruncatesTowardZero) {
    const S edges[] = {0,
                       1,
                       -1,
                       2,
                       -2,
                       7,
                       -7,
                       10,
                       -10,
                       0x7FFFFFFF,
                       -0x80000000LL,
                       0x100000000LL,
                       -0x100000001LL,
                       kMaxS,
                       kMinS + 1,
                       kMinS};
    // kMinS / -1 overflows the built-in signed division, which is undefined behaviour, so this
    // loop skips that pair. The last test checks it instead.
    for (S n : edges)
        for (S d : edges)
            if (d && !(n == kMinS && d == -1)) ExpectSigned(n, d);
    std::mt19937_64 random(12);
    for (int i = 0; i < 20000; ++i) {
        // A shift of at least 1 keeps the magnitude below 2^63, so the value fits in S and
        // negating it cannot overflow. kMinS is therefore never drawn here.
        const S n = S(random() >> (1 + random() % 63)) * ((random() & 1) ? 1 : -1);
        const S d = S(random() >> (1 + random() % 63)) * ((random() & 1) ? 1 : -1);
        if (d) ExpectSigned(n, d);
    }
}

// Where the processor would fault the stub gives defined results instead.
TEST(Int64Division, ZeroDivisorAndOverflowDoNotTrap) {
    U rest = 0;
    // A zero divisor gives an all-ones quotient and leaves the whole dividend as the remainder.
    EXPECT_EQ(DivideU64(42, 0, &rest), kMaxU);
    EXPECT_EQ(rest, 42u);
    S signedRest = 1;
    // The quotient wraps to kMinS and the remainder is 0.
    EXPECT_EQ(DivideS64(kMinS, -1, &signedRest), kMinS);
    EXPECT_EQ(signedRest, 0);
}

} // namespace
} // namespace zelkor
