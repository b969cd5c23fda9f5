#include "ui/bar_steps.h"

#include <gtest/gtest.h>

#include "util/text.h"

namespace zelkor {
namespace {

TEST(BarSteps, RangesPast16BitsMoveOncePerSeveralStepsAndEndFull) {
    struct Case {
        int64_t high, position;
        int scaledHigh, scaledPosition;
        int64_t stepsPerMove;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1},
        {30, 0, 30, 0, 1},
        {65535, 0, 65535, 0, 1},
        {65535, 100, 65535, 100, 1},
        // One more file than the bar holds: two steps per move.
        {65536, 0, 32768, 0, 2},
        {70000, 0, 35000, 0, 2},
        {200000, 0, 50000, 0, 4},
        {200000, 100000, 50000, 25000, 4},
        {2147483647, 0, 65535, 0, 32769},
        {-5, -1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IntToText(c.high));
        BarSteps bar = ScaleBarSteps(c.high, c.position);
        EXPECT_EQ(bar.high, c.scaledHigh);
        EXPECT_EQ(bar.position, c.scaledPosition);
        EXPECT_EQ(bar.stepsPerMove, c.stepsPerMove);
        EXPECT_LE(bar.high, kBarRangeMax);
        if (c.high > 1000000) continue;
        // Stepping through the whole range brings the bar to its end, never
        // past it.
        int position = bar.position;
        for (int64_t step = c.position < 0 ? 0 : c.position; step < c.high; ++step)
            if (CountBarStep(bar)) ++position;
        EXPECT_LE(position, bar.high);
        EXPECT_GE(position, bar.high - 1);
    }
}

} // namespace
} // namespace zelkor
