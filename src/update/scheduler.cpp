#include "update/scheduler.h"

#include "update/update_cycle.h"

namespace zelkor {

TickPlan BeginAgentTick(AgentState& state) {
    TickPlan plan;
    if (state.tickBusy) {
        plan.skip = true;
        return plan;
    }
    state.tickBusy = true;
    if (state.justDownload) {
        state.justDownload = false;
        plan.justDownload = true;
        return plan;
    }
    state.phase = AgentPhase::Idle;
    if (state.interactiveMode == InteractiveMode::Requested)
        state.interactiveMode = InteractiveMode::On;
    if (state.interactiveMode == InteractiveMode::On) state.autoUpdateTimerCount = 0;
    if (state.stopCountdown == 0) plan.postQuit = true;
    if (state.stopCountdown >= 0) --state.stopCountdown;
    if (state.autoUpdateTimerCount < INT32_MAX) ++state.autoUpdateTimerCount;
    plan.mayProbe = state.autoUpdateTimerCount > 0;
    return plan;
}

void EndAgentTick(AgentState& state) {
    state.phase = AgentPhase::Idle;
    state.tickBusy = false;
}

int ShotTimeStatus(AgentState& state, int64_t storedInterval, int64_t probeSecondsLast,
                   int64_t now) {
    int result = 0;
    if (state.probingEnabled || state.performNow) {
        const int64_t interval = state.testMode ? 5 : storedInterval;
        // Wrapping arithmetic: a hostile "ProbeSecondsLast" must not overflow.
        const int64_t due = int64_t(uint64_t(probeSecondsLast) + uint64_t(interval));
        if (now >= due) result = 1;
        if (storedInterval == 0 && result == 1) result = 2;
        if (storedInterval == -1) result = 0;
        if (state.performNow) result = 1;
    }
    state.performNow = false;
    return result;
}

bool AsksBeforeProbe(const AgentState& state) {
    return state.interactiveMode == InteractiveMode::On || state.overrides.AskBeforeProbe();
}

Text ConfirmProbeText(const Text& part1, const Text& part2, const Text& part3, const Text& address,
                      bool testMode, const Text& programName) {
    const bool local = address.size() < 2 || address[1] == ':';
    Text text = part1 + (local ? Text() : part2) + part3;
    if (testMode) text += "<P><P><T><B>PLEASE NOTE</B> - You are now running in <B>Test Mode</B>!";
    return WithProgramName(text, programName);
}

ProbeReport ChooseProbeReport(bool testMode, bool connected, const Text& fetchError) {
    if (!testMode && !connected) return ProbeReport::NoConnection;
    if (!testMode && !fetchError.empty()) return ProbeReport::FetchError;
    return ProbeReport::NothingToDo;
}

int32_t RunAgentCommand(AgentState& state, InstalledDescriptor& installed,
                        const DownloadedDescriptor& downloaded, int32_t command, int32_t argument) {
    switch (command) {
    case 4:
        return installed.VersionOriginal();
    case 5:
        return downloaded.VersionNew();
    case 7:
        return int32_t(state.phase);
    case 8:
        return int32_t(uint32_t(uint64_t(installed.ProbeSecondsInterval())));
    case 9:
        return int32_t(uint32_t(uint64_t(installed.ReAskSecondsInterval())));
    case 10:
        return int32_t(uint32_t(uint64_t(installed.ProbeSecondsLast())));
    case 11:
        return int32_t(uint32_t(uint64_t(installed.ReAskSecondsLast())));
    case 12:
        installed.SetProbeSecondsInterval(argument);
        return 0;
    case 13:
        installed.SetReAskSecondsInterval(argument);
        return 0;
    case 14:
        installed.SetProbeSecondsLast(argument);
        return 0;
    case 15:
        installed.SetReAskSecondsLast(argument);
        return 0;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
        state.overrides.Set(command - 20, argument);
        return 0;
    case 30:
        state.stopCountdown = argument;
        return 0;
    case 31:
        state.performNow = true;
        if (state.autoUpdateTimerCount < 1) state.autoUpdateTimerCount = 1;
        if (argument == 2) state.interactiveMode = InteractiveMode::Requested;
        return 0;
    case 32:
        state.justDownload = true;
        return 0;
    default:
        return 0;
    }
}

} // namespace zelkor
