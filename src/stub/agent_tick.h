// The resident agent's tick, orchestrated: the schedule's decisions
// (update/scheduler.h) put together with the probe, the downloads, the
// update or inform page, and the agent's window messages.
#pragma once

#include <cstdint>

namespace zelkor {

// The stub window's tick in an agent run.
void AutoUpdateTimerTick();
void ConfirmProbe(int& status);
void PerformShot();
bool JustDownloadInfoFile();

// Messages 1123 and 1125 of the resident agent; the message result.
intptr_t AgentWindowMessage(unsigned message, uintptr_t wParam, intptr_t lParam);

} // namespace zelkor
