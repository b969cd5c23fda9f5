/*
 * Runs the plain agent's side of the relaunch. It copies its own executable to an X_-prefixed name
 * beside itself, starts that copy hidden with the forwarded overrides and delay, and passes
 * control switches to the copy as posted process messages. A running copy is recognized by a
 * window of the class derived from the agent's name. The copy is created only when this is the
 * update program running under the agent's own name.
 */
#include "stub/agent_relaunch.h"

#include <windows.h>

#include "setup/setup_run.h"
#include "stub/log_text.h"
#include "stub/process_state.h"
#include "stub/run_mode.h"
#include "ui/stub_window.h"
#include "update/agent_state.h"
#include "update/process_analyzer.h"
#include "util/file_helpers.h"
#include "util/numbers.h"
#include "util/path_calls.h"
#include "util/path_text.h"
#include "util/platform_folders.h"
#include "util/process_info.h"
#include "util/switches.h"
#include "util/text.h"
#include "util/trace.h"
#include "util/win_handles.h"
#include "util/window_helpers.h"

namespace zelkor {
namespace {

Text CopyPath() {
    // The copy sits in the program's folder under the program's own file name with X_ in front.
    return FillText("%X_%", ProgramDir(true), FileNamePart(ProgramPath()));
}

} // namespace

void CreateAndRun_X_Exe() {
    LogLine("CreateAndRun_X_Exe() --- Start");
    const Text zz = GetSwitchValue("/_ZZ=");
    ProcessTrace() << " CreateAndRun_X_Exe-1 " << zz << EndLine;
    const Text agentName = OwnDescriptor().GetAgentExeName();
    const Text copyClass = ResidentAgentClassName(agentName);
    const bool xRunning = FindWindowOfClass(copyClass) != nullptr;
    // Skipped when a copy's window already exists, unless /_ZZ=99 asks for a new copy anyway.
    if (ThisIs_AutoUpdateProg() && !(xRunning && zz != "99") &&
        SameTextTrimmed(FileNamePart(ProgramPath()), agentName)) {
        ProcessTrace() << " CreateAndRun_X_Exe-2" << EndLine;
        const int64_t wait = GetSwitchInt("/WAIT=", 0);
        LogLine("Wait % SEC", IntToText(wait));
        // The wait is capped at 86400 seconds; for example, /WAIT=100000 waits 86400000 ms.
        if (wait > 0) WaitPumping(DWORD(Min64(wait, 86400) * 1000), 0);
        const Text copyPath = CopyPath();
        CopyPath(ProgramPath(), copyPath, false);
        LogLine("Create X_ File ");
        const Text args =
            ResidentCopyArgs(GetSwitchValue("/TRANSIENT="), GetSwitchValue("/DELAY="));
        LogLine("WinExec: \"%\" %", copyPath, args);
        const KernelHandle started(RunProgram(copyPath, args, SW_HIDE));
        // The switches go on as messages to the copy's window: wait for
        // the window too, or they are lost.
        if (!CommandLineArgs().empty()) {
            const DWORD begin = GetTickCount();
            // Polls every 200 ms for about 3 seconds at most; the unsigned tick subtraction stays
            // correct when the counter wraps around.
            while ((!IsProgramRunning(copyPath) || !FindWindowOfClass(copyClass)) &&
                   GetTickCount() - begin <= 3000)
                WaitPumping(200, 0);
        }
    }
    LogLine("CreateAndRun_X_Exe() --- End");
}

bool HandleParamOK(bool xExeWasRunning) {
    LogLine("HandleParamOK() --- Start");
    bool result = false;
    const Text copyPath = CopyPath();
    const bool copyExists = FileExists(copyPath);
    const int64_t stop = GetSwitchInt("/STOP=", -1);
    // The default of -1 means the switch is absent, so /STOP=0 still posts.
    if (stop >= 0 && copyExists) {
        LogLine("PostProcessMessage(wm_ShutDown) to: %", copyPath);
        PostProcessMessage(copyPath, true, wm_ShutDown, uint32_t(stop), 0);
        result = true;
    }
    const Text msg = GetSwitchValue("/WM_MSG=");
    if (!msg.empty() && copyExists) {
        const MonitorRequest request = ParseMonitorRequest(msg);
        LogLine("PostProcessMessage(wm_LocalMsg) to: % - :%:", copyPath, msg);
        PostProcessMessage(copyPath, true, wm_LocalMsg, uint32_t(request.window),
                           uint32_t(request.message));
        result = true;
    }
    const int64_t test = GetSwitchInt("/TEST=", -1);
    if (test >= 0 && copyExists) {
        LogLine("PostProcessMessage(wm_AgentMsg) to: % - AU_PerformUpdateCycle (%)", copyPath,
                IntToText(test));
        PostProcessMessage(copyPath, true, wm_AgentMsg, 31, uint32_t(test));
        // A copy that was not running before gets a shutdown with countdown 2 after a positive
        // test.
        if (!xExeWasRunning && test > 0) PostProcessMessage(copyPath, true, wm_ShutDown, 2, 0);
        result = true;
    }
    const Text transient = GetSwitchValue(kTransientSwitch);
    // Overrides are decoded even when no copy exists, and they do not affect the result.
    if (!transient.empty()) DecodeTransientOverrides(transient);
    LogLine("HandleParamOK() --- End");
    return result;
}

} // namespace zelkor
