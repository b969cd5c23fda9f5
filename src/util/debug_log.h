// The agent's log: "X_<program>.log" beside the program, switched on by the
// entry for an agent built with its log flag. It has the form of the run's
// log ("/log=FILE", util/trace_file.h): the trace's lines and, between
// them, one line per step of the agent.
#pragma once

#include "util/text.h"

namespace zelkor {

// A step's line before its time: the process id, the prefix ("   ", or
// " X " for the resident copy), the text.
Text DebugLogLine(unsigned long processId, const Text& prefix, const Text& text);
// The log path for a program path: "X_" in front of the file name unless it
// starts with it, the extension replaced by ".log".
Text DebugLogFileNameFor(const Text& programPath);

// Windows layer.
void SetDebugLogEnabled(bool enabled);
void SetDebugLogPrefix(const Text& prefix);
Text DebugLogFileName();
void DebugLog(const Text& text);

} // namespace zelkor
