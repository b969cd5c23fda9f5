#include "stub/stub_main.h"

#include <windows.h>

#include "net/download_control.h"
#include "package/package_text.h"
#include "setup/self_removal.h"
#include "setup/span_relaunch.h"
#include "stub/agent_relaunch.h"
#include "stub/agent_tick.h"
#include "stub/agent_update.h"
#include "stub/installer_run.h"
#include "stub/log_text.h"
#include "stub/process_state.h"
#include "stub/run_mode.h"
#include "ui/stub_window.h"
#include "update/agent_state.h"
#include "update/scheduler.h"
#include "update/test_mode.h"
#include "util/debug_log.h"
#include "util/monitor_codes.h"
#include "util/path_text.h"
#include "util/process_info.h"
#include "util/switches.h"
#include "util/trace.h"
#include "util/trace_file.h"
#include "util/window_helpers.h"

#ifndef ZELKOR_VERSION
#define ZELKOR_VERSION "unknown"
#endif

namespace zelkor {
namespace {

bool TopLevelWindowExists(const Text& className) {
    return FindWindowOfClass(className) != nullptr;
}

// Another run of this installer from the same path: its window comes to
// the front when it shows, and this start says what it found.
RunResult AnotherRunOfThisInstaller() {
    const HWND first = FindWindowOfClass(InstanceClassName());
    if (first && IsWindowVisible(first)) SetForegroundWindow(first);
    RunResult refused;
    refused.exitCode = kExitAnotherInstall;
    return refused;
}

void AgentTick(void*) {
    AutoUpdateTimerTick();
}

intptr_t AgentMessage(void*, unsigned message, uintptr_t wParam, intptr_t lParam) {
    return AgentWindowMessage(message, wParam, lParam);
}

void TraceBoundary(const char* label, const Text& commandLine) {
    ProcessTrace() << label << commandLine << '<' << EndLine;
}

// The stub window's life: its ticks drive the run; when its loop has ended
// no download follows and the monitor hears of it.
void RunStubWindow(const StubWindowHandlers& handlers) {
    WinMain(InstanceClassName(), OwnDescriptor(), handlers);
    UnloadWinINet();
    NotifyMonitor(kMonitorLoopEnded, 0);
}

} // namespace

unsigned long StubMain() {
    const Text commandLine = RawCommandLine();
    const Text programPath = ProgramPath();
    const TGFileInfo own(programPath, ProgramTextOfPackage);
    SetThisIs_AutoUpdateProg(own.AutoUpdateProg() != 0);
    // Before the first line: the run's log and the agent's hold the whole
    // trace.
    SetTraceFile(GetSwitchValue(kLogSwitch));
    SetDebugLogEnabled(ThisIs_AutoUpdateProg() && own.AgentLog());
    TraceBoundary(" ==== STUB START ====> ", commandLine);
    ProcessTrace() << " Zelkor " ZELKOR_VERSION ": " << programPath << EndLine;

    SetOwnDescriptor(&own);
    Agent().installedDescriptorName = own.GetOriginalFileName();
    Agent().downloadedDescriptorName = own.GetInfoFileName();
    if (IsResidentAgentExe(ThisIs_AutoUpdateProg(), FileNamePart(programPath),
                           own.GetAgentExeName()))
        SetDebugLogPrefix(" X ");

    LogLine("");
    LogLine("=== START === %", programPath);
    LogLine("CommandLine=%", commandLine);
    ProcessTrace() << " ==== ThisIs_AutoUpdateProg=" << ThisIs_AutoUpdateProg() << EndLine;

    const unsigned long exitCode = DoRunStubWin();

    SetOwnDescriptor(nullptr);
    ProcessTrace() << " Exit code " << exitCode << EndLine;
    TraceBoundary(" ==== STUB END ====> ", commandLine);
    Trace() << EndLine;
    LogLine("=== EXIT === %", programPath);
    LogLine("");
    return exitCode;
}

unsigned long DoRunStubWin() {
    LogLine("DoRunStubWin() --- Start");
    const Text programPath = ProgramPath();
    const Text programFileName = FileNamePart(programPath);
    const Text agentName = OwnDescriptor().GetAgentExeName();
    const bool isAgent = ThisIs_AutoUpdateProg();
    SetInstanceClassName(InstanceClassNameFor(isAgent, programPath));

    const bool xExeIsRunning = TopLevelWindowExists(ResidentAgentClassName(agentName));
    const bool plainAgent = IsPlainAgentExe(isAgent, programFileName, agentName);
    const bool residentAgent = IsResidentAgentExe(isAgent, programFileName, agentName);
    LogFlag("X_ExeIsRunning=", xExeIsRunning);
    LogFlag("ThisIs_Plain_AutoUpdate_Exe=", plainAgent);
    LogFlag("ThisIs_X_AutoUpdate_Exe=", residentAgent);

    const RunModeFacts facts{TopLevelWindowExists(InstanceClassName()), plainAgent, residentAgent,
                             OwnDescriptor().SpannedMedia(), GetSwitchInt(kSpanLevelSwitch, 1)};
    const RunMode mode = ChooseRunMode(facts);
    ProcessTrace() << " ==== RunMode=" << RunModeName(mode) << EndLine;

    // The installer run's (or the spanned-media relaunch's) result is the
    // process exit code; other modes end with 0.
    RunResult run;
    StubWindowHandlers handlers;
    handlers.context = &run;
    handlers.destroyed = RemoveSetupFolderOnDestroy;
    // An agent program's window ticks for the agent in every mode.
    handlers.tick = isAgent ? AgentTick : InstallerRunTick;
    if (isAgent) handlers.agentMessage = AgentMessage;
    // The installer's run starts with its first tick: nothing to wait for.
    handlers.tickAtOnce = !isAgent;
    // Wherever the agent's tick runs, an agent file under another name too.
    if (isAgent) Agent().autoUpdateTimerCount = StartTimerCount(GetSwitchInt("/SleepX=", -1));

    switch (mode) {
    case RunMode::AlreadyRunning:
        // An agent's second start keeps the specified 0.
        if (!isAgent) run = AnotherRunOfThisInstaller();
        break;
    case RunMode::AgentLauncher:
        CreateAndRun_X_Exe();
        break;
    case RunMode::ResidentAgent:
        // The overrides that the plain agent forwards take effect here.
        DecodeTransientOverrides(GetSwitchValue(kTransientSwitch));
        LogLine("CheckTestMode");
        CheckTestMode(Agent(), true);
        RecoverCutUpdate();
        LogLine("WinMain");
        RunStubWindow(handlers);
        LogLine("DeleteMySelf");
        DeleteMySelf(false);
        break;
    case RunMode::SpanRelaunch:
        // A hidden or unattended run (a deployment tool's) waits for the
        // copy and ends with its code; a shown one ends at once, so that
        // the user can take the disk out.
        run = SpanRelaunch(HasSwitch(kHideSwitch) || HasSwitch(kUnattendedSwitch) ||
                           OwnDescriptor().IsHiddenSetup());
        break;
    case RunMode::Setup:
        RunStubWindow(handlers);
        if (facts.spanCdLevel == 2) DeleteMySelf(true);
        break;
    }
    if (plainAgent) HandleParamOK(xExeIsRunning);
    LogLine("DoRunStubWin() --- End");
    return run.exitCode;
}

} // namespace zelkor
