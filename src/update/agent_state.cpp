/*
 * Negates a start delay into the timer count, clamping beyond INT32_MAX.
 */
#include "update/agent_state.h"

namespace zelkor {

int32_t StartTimerCount(int64_t startDelay) {
    if (startDelay < 0) return -3;
    return startDelay > INT32_MAX ? -INT32_MAX : -int32_t(startDelay);
}

} // namespace zelkor
