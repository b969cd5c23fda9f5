// The resident agent's in-memory state, lost at exit: the scheduler, the
// eligibility chain and the agent commands take it as a parameter; the
// process's own is stub/process_state.h's Agent().
#pragma once

#include <cstdint>

#include "update/transient_overrides.h"
#include "util/text.h"

namespace zelkor {

// What the agent is doing; agent command 7 answers with its value.
enum class AgentPhase : int32_t { Idle = 0, Probe = 1, Download = 2, Install = 3 };

// A probe that a user asked for (agent command 31 with argument 2) is
// Requested until the next tick, which runs it On and ends Off.
enum class InteractiveMode : int32_t { Off = 0, On = 1, Requested = 2 };

struct AgentState {
    bool testMode = false;
    Text testModeAddress;
    uint32_t lastTestModeCheck = 0; // millisecond tick count
    int32_t autoUpdateTimerCount = -3;
    int32_t stopCountdown = -1; // -1: never stop
    bool performNow = false;
    InteractiveMode interactiveMode = InteractiveMode::Off;
    bool justDownload = false;
    bool probingEnabled = true;
    AgentPhase phase = AgentPhase::Idle;
    bool tickBusy = false;
    // The update waits for the program to end, without a limit of its own.
    bool waitingForProgram = false;
    TransientOverrides overrides;
    // The descriptor file names that the own package's update list gives.
    Text installedDescriptorName;
    Text downloadedDescriptorName;
};

// The start value of AutoUpdateTimerCount for an agent start delay
// ("/SleepX=", -1 when absent): its negative when 0 or more, else -3.
int32_t StartTimerCount(int64_t startDelay);

} // namespace zelkor
