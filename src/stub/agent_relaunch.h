// The plain agent: starts its resident "X_" copy and forwards control
// switches to it.
#pragma once

#include <cstdint>

#include "util/text.h"

namespace zelkor {

// The resident copy's arguments: the forwarded overrides and start delay.
Text ResidentCopyArgs(const Text& transient, const Text& delay);

// "/WM_MSG=" "a:b": the monitor's window and message; parts that are not
// numbers give 0.
struct MonitorRequest {
    int64_t window = 0;
    int64_t message = 0;
};
MonitorRequest ParseMonitorRequest(const Text& value);

// Windows layer.
void CreateAndRun_X_Exe();
bool HandleParamOK(bool xExeWasRunning);

} // namespace zelkor
