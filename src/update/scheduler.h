// The resident agent's schedule: what one timer tick does to the agent
// state, whether a probe is due, the texts of the probe question and of a
// probe that found nothing, and the agent commands of message 1125. The
// orchestrator (stub/agent_tick_win.cpp) acts on what these return.
#pragma once

#include <cstdint>

#include "update/agent_state.h"
#include "update/update_descriptors.h"
#include "util/text.h"

namespace zelkor {

// What the tick is to do after it has updated the agent state.
struct TickPlan {
    bool skip = false;         // a tick is already running: return at once
    bool justDownload = false; // fetch the descriptor only, nothing else
    bool postQuit = false;     // the stop countdown has run out
    bool mayProbe = false;     // AutoUpdateTimerCount has reached 1 or more
};

// Steps of the tick before the due check; marks the tick busy unless it
// says skip. EndAgentTick is called for every plan that is not skip.
TickPlan BeginAgentTick(AgentState& state);
void EndAgentTick(AgentState& state);

// 0 not due, 1 due, 2 due and the last scheduled probe of this run.
// Clears the perform-now flag.
int ShotTimeStatus(AgentState& state, int64_t storedInterval, int64_t probeSecondsLast,
                   int64_t now);

// Whether the probe question is asked before a due probe.
bool AsksBeforeProbe(const AgentState& state);

// The probe question: the three parts, without the Internet remark for a
// local address, with the test-mode note, "PROG_NAME" replaced.
Text ConfirmProbeText(const Text& part1, const Text& part2, const Text& part3, const Text& address,
                      bool testMode, const Text& programName);

// The one box an interactive probe that did nothing shows.
enum class ProbeReport { NoConnection, FetchError, NothingToDo };
ProbeReport ChooseProbeReport(bool testMode, bool connected, const Text& fetchError);

// Agent command of message 1125; its result.
int32_t RunAgentCommand(AgentState& state, InstalledDescriptor& installed,
                        const DownloadedDescriptor& downloaded, int32_t command, int32_t argument);

} // namespace zelkor
