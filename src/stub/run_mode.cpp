/*
 * Names the run modes, builds the window class names that the single-instance tests look for, and
 * picks one mode from facts gathered elsewhere, checking them in a fixed order of precedence.
 */
#include "stub/run_mode.h"

#include "util/path_text.h"

namespace zelkor {

const char* RunModeName(RunMode mode) {
    switch (mode) {
    case RunMode::AlreadyRunning:
        return "AlreadyRunning";
    case RunMode::AgentLauncher:
        return "AgentLauncher";
    case RunMode::ResidentAgent:
        return "ResidentAgent";
    case RunMode::SpanRelaunch:
        return "SpanRelaunch";
    case RunMode::Setup:
        break;
    }
    // Setup and any value outside the enumeration both end here.
    return "Setup";
}

Text InstanceClassNameFor(bool isAgentProgram, const Text& programPath) {
    if (!isAgentProgram) return programPath;
    return ".AutoUpdate." + BaseNameOfFileName(FileNamePart(programPath));
}

Text ResidentAgentClassName(const Text& agentName) {
    return ".AutoUpdate.X_" + BaseNameOfFileName(agentName);
}

bool IsPlainAgentExe(bool isAgentProgram, const Text& programFileName, const Text& agentName) {
    return isAgentProgram && SameTextTrimmed(programFileName, agentName);
}

bool IsResidentAgentExe(bool isAgentProgram, const Text& programFileName, const Text& agentName) {
    return isAgentProgram && SameTextTrimmed(programFileName, FillText("X_%", agentName));
}

// The first true fact wins: an existing instance window outranks both agent checks, and spanned
// media with a level other than 1, say 2, falls through to Setup.
RunMode ChooseRunMode(const RunModeFacts& facts) {
    if (facts.instanceWindowExists) return RunMode::AlreadyRunning;
    if (facts.plainAgentExe) return RunMode::AgentLauncher;
    if (facts.residentAgentExe) return RunMode::ResidentAgent;
    if (facts.spannedMedia && facts.spanCdLevel == 1) return RunMode::SpanRelaunch;
    return RunMode::Setup;
}

} // namespace zelkor
