/*
 * Maps a step count of any size onto a bar range of at most kBarRangeMax, and counts steps so the
 * bar moves once every stepsPerMove steps.
 */
#include "ui/bar_steps.h"

namespace zelkor {

BarSteps ScaleBarSteps(int64_t high, int64_t position) {
    BarSteps bar;
    if (high < 0) high = 0;
    if (position < 0) position = 0;
    // For high 100000: stepsPerMove is (100000 + 65534) / 65535 = 2, and the bar's high is 50000.
    bar.stepsPerMove = high > kBarRangeMax ? (high + kBarRangeMax - 1) / kBarRangeMax : 1;
    bar.high = int((high + bar.stepsPerMove - 1) / bar.stepsPerMove);
    bar.steps = position;
    bar.position = int(position / bar.stepsPerMove);
    return bar;
}

bool CountBarStep(BarSteps& bar) {
    ++bar.steps;
    return bar.steps % bar.stepsPerMove == 0;
}

} // namespace zelkor
