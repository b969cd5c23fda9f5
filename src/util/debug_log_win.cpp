#include "util/debug_log.h"

#include "util/process_info.h"
#include "util/trace_file.h"

namespace zelkor {
namespace {

// The log state is process-wide: switched on once by the entry.
struct DebugLogState {
    bool enabled = false;
    Text fileName;
    Text prefix = "   ";
};

DebugLogState& State() {
    // Never destroyed: the stub ends with ExitProcess, which runs no destructor.
    static DebugLogState& state = *new DebugLogState();
    return state;
}

} // namespace

void SetDebugLogEnabled(bool enabled) {
    State().enabled = enabled;
    // The trace's lines go there too, written by the run log's writer.
    SetAgentTraceFile(enabled ? DebugLogFileName() : Text());
}

void SetDebugLogPrefix(const Text& prefix) {
    State().prefix = prefix;
}

Text DebugLogFileName() {
    DebugLogState& state = State();
    if (state.fileName.empty()) state.fileName = DebugLogFileNameFor(ProgramPath());
    return state.fileName;
}

void DebugLog(const Text& text) {
    const DebugLogState& state = State();
    if (!state.enabled) return;
    WriteTraceFileLine(DebugLogLine(CurrentProcessId(), state.prefix, text));
}

} // namespace zelkor
