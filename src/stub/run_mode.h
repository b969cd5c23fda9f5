// The run-mode decision, from facts the Windows layer gathers.
#pragma once

#include "util/text.h"

namespace zelkor {

enum class RunMode { AlreadyRunning, AgentLauncher, ResidentAgent, SpanRelaunch, Setup };

const char* RunModeName(RunMode mode);

// ".AutoUpdate." + base name for an agent, else the full program path.
Text InstanceClassNameFor(bool isAgentProgram, const Text& programPath);
// The class of a running resident agent for the given agent name.
Text ResidentAgentClassName(const Text& agentName);

bool IsPlainAgentExe(bool isAgentProgram, const Text& programFileName, const Text& agentName);
bool IsResidentAgentExe(bool isAgentProgram, const Text& programFileName, const Text& agentName);

struct RunModeFacts {
    bool instanceWindowExists;
    bool plainAgentExe;
    bool residentAgentExe;
    bool spannedMedia;
    int64_t spanCdLevel; // "/SpanCdLvl=", default 1
};

RunMode ChooseRunMode(const RunModeFacts& facts);

} // namespace zelkor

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

} // namespace zelkor
