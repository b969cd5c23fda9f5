// Process-wide signals of one run, shared by the stub window, the download
// and the agent: the abort request and the monitor that hears about the run.
#pragma once

#include <cstdint>

struct HWND__;

namespace zelkor {

void SetDownloadAbort(bool abort);
bool DownloadAbortRequested();

// The monitor registers through the stub window's "wm_LocalMsg".
void RegisterMonitor(HWND__* window, unsigned message);
// Posts code/value to the monitor when one is registered; codes in
// util/monitor_codes.h.
void NotifyMonitor(unsigned code, intptr_t value);

} // namespace zelkor
