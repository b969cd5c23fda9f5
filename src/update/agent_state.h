// The resident agent's in-memory state: one set per process, lost at exit,
// shared by the scheduler, the eligibility chain, the update cycle and the
// agent commands.
#pragma once

#include <cstdint>

#include "update/transient_overrides.h"
#include "util/text.h"

namespace zelkor {

// What the agent is doing, for agent command 7.
enum AgentPhase : int32_t {
    kPhaseIdle = 0,
    kPhaseProbe = 1,
    kPhaseDownload = 2,
    kPhaseInstall = 3,
};

struct AgentState {
    bool testMode = false;
    Text testModeAddress;
    uint32_t lastTestModeCheck = 0; // millisecond tick count
    int32_t autoUpdateTimerCount = -3;
    int32_t stopCountdown = -1; // -1: never stop
    bool performNow = false;
    int32_t interactiveMode = 0; // 0..2
    bool justDownload = false;
    bool probingEnabled = true;
    int32_t phase = kPhaseIdle;
    bool tickBusy = false;
    TransientOverrides overrides;
    // The descriptor file names that the own package's update list gives.
    Text installedDescriptorName;
    Text downloadedDescriptorName;
};

// The process's agent state.
AgentState& Agent();

// The start value of AutoUpdateTimerCount for an agent start delay
// ("/SleepX=", -1 when absent): its negative when 0 or more, else -3.
int32_t StartTimerCount(int64_t startDelay);

// Test mode is on exactly for the registry text "1".
bool TestModeValue(const Text& registryValue);
// Whether an unforced test-mode check reads the registry again: more than
// 30000 ms after the last check (unsigned, so the tick count may wrap).
bool TestModeCheckDue(uint32_t now, uint32_t lastCheck);

// The process's overrides (Agent().overrides).
void SetTransientOverride(int index, int64_t value);
Text EncodeTransientOverrides();
void DecodeTransientOverrides(const Text& list);
bool IsAskBeforeProbe();

} // namespace zelkor
