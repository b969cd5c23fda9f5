#include "update/agent_state.h"

namespace zelkor {

AgentState& Agent() {
    // Never destroyed: the stub ends with ExitProcess, which runs no destructor.
    static AgentState& state = *new AgentState();
    return state;
}

int32_t StartTimerCount(int64_t startDelay) {
    if (startDelay < 0) return -3;
    return startDelay > INT32_MAX ? -INT32_MAX : -int32_t(startDelay);
}

bool TestModeValue(const Text& registryValue) {
    return registryValue == "1";
}

bool TestModeCheckDue(uint32_t now, uint32_t lastCheck) {
    return uint32_t(now - lastCheck) > 30000u;
}

void SetTransientOverride(int index, int64_t value) {
    Agent().overrides.Set(index, value);
}

Text EncodeTransientOverrides() {
    return EncodeTransientOverrides(Agent().overrides);
}

void DecodeTransientOverrides(const Text& list) {
    DecodeTransientOverrides(list, Agent().overrides);
}

bool IsAskBeforeProbe() {
    return Agent().overrides.AskBeforeProbe();
}

} // namespace zelkor
