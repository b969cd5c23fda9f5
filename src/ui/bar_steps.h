// The stub window's progress bar over any number of steps: its range
// travels as a 16-bit number, so longer runs (more than 65,535 files) move
// the bar once per several steps instead of wrapping.
#pragma once

#include <cstdint>

namespace zelkor {

struct BarSteps {
    int high = 0;
    int position = 0;
    int64_t stepsPerMove = 1;
    int64_t steps = 0; // counted from the start of the range
};

constexpr int64_t kBarRangeMax = 65535;

// The range 0 to `high` and the starting position, scaled to fit the bar.
BarSteps ScaleBarSteps(int64_t high, int64_t position);
// Counts one step; true when the bar should move.
bool CountBarStep(BarSteps& bar);

} // namespace zelkor
