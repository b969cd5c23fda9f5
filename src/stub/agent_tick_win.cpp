/*
 * Drives the resident agent's tick and its probes. The scheduler's plan decides whether a tick is
 * skipped, only refreshes the downloaded descriptor, or may probe. A probe downloads the
 * descriptor, records the probe time and asks the shared eligibility check. An eligible probe then
 * runs either the inform page or the update, and a completed update restarts the agent.
 * Interactive probes pause, hide the stub window and tell the user why nothing came. Shutdown
 * messages are handled here; other agent messages go to RunAgentCommand with fresh descriptors.
 */
#include "stub/agent_tick.h"

#include <windows.h>

#include "net/http_query.h"
#include "stub/agent_boxes.h"
#include "stub/agent_descriptors.h"
#include "stub/agent_download.h"
#include "stub/agent_eligibility.h"
#include "stub/agent_inform.h"
#include "stub/agent_update.h"
#include "stub/log_text.h"
#include "stub/process_state.h"
#include "ui/message_box.h"
#include "ui/stub_window.h"
#include "update/agent_clock.h"
#include "update/agent_state.h"
#include "update/eligibility.h"
#include "update/scheduler.h"
#include "update/test_mode.h"
#include "update/update_cycle.h"
#include "util/developer_mode.h"
#include "util/monitor_codes.h"
#include "util/process_info.h"
#include "util/run_control.h"
#include "util/trace.h"
#include "util/trace_file.h"
#include "util/window_helpers.h"

namespace zelkor {
namespace {

void Marker(const char* text) {
    ProcessTrace() << text << EndLine;
}

// Step 6 of the probe: the user asked, so the user hears why nothing came.
void ReportIdleProbe(const Text& fetchError, int status, const Text& reason) {
    const AgentState& state = Agent();
    const bool connected = InternetConnected();
    ProcessTrace() << " TestMode=" << state.testMode << " InternetConnected=" << connected
                   << EndLine;
    const AgentInstalledDescriptor installed;
    // ChooseProbeReport picks one of three reports from test mode, connectivity and the fetch
    // error.
    switch (ChooseProbeReport(state.testMode, connected, fetchError)) {
    case ProbeReport::NoConnection:
        AgentErrorBox(installed.GetAUText("s2"), true);
        break;
    case ProbeReport::FetchError:
        AgentErrorBox(fetchError, true);
        break;
    case ProbeReport::NothingToDo: {
        Text text = installed.GetAUText("s21");
        // For example, status 3 with reason x appends <P><P>(3 - x) to the notice.
        if (IsDeveloperMode()) text += FillText("<P><P>(% - %)   ", IntToText(status), reason);
        AgentNoticeBox(text, false);
        break;
    }
    }
}

} // namespace

void AutoUpdateTimerTick() {
    AgentState& state = Agent();
    const TickPlan plan = BeginAgentTick(state);
    // A skipped tick returns without EndAgentTick; both the descriptor-only branch and the full
    // tick end it.
    if (plan.skip) return;
    if (plan.justDownload) {
        Trace() << "-------------- JustDownloadInfoFile ---------------" << EndLine;
        JustDownloadInfoFile();
        EndAgentTick(state);
        return;
    }
    {
        const AgentInstalledDescriptor installed;
        // The message box font is set on every tick from the installed descriptor, before any box
        // the probe may raise.
        SetMsgBoxFont(installed.FontName(), installed.FontSize(), installed.CharSet());
    }
    if (plan.postQuit) PostQuitMessage(0);
    {
        // The guard lives only for this block, so only this per-tick line falls under it.
        const TraceFileMute everyTick;
        ProcessTrace() << " AutoUpdateTimerCount=" << state.autoUpdateTimerCount << EndLine;
    }
    if (plan.mayProbe) {
        CheckTestMode(state, false);
        int status = 0;
        {
            const AgentInstalledDescriptor installed;
            status = ShotTimeStatus(state, installed.ProbeSecondsInterval(),
                                    installed.ProbeSecondsLast(), AgentNow());
        }
        {
            const TraceFileMute everyTick;
            ProcessTrace() << " ShotTimeStatus=" << status << EndLine;
        }
        // Status 2 turns probing off for later ticks but still lets this probe run; status 1
        // probes and leaves probing on.
        if (status == 2) state.probingEnabled = false;
        // ConfirmProbe can reset status to 0, which skips the shot below.
        if (status >= 1 && AsksBeforeProbe(state)) ConfirmProbe(status);
        if (status >= 1) PerformShot();
        // Interactive mode lasts for one probe-capable tick and is switched off afterwards.
        if (state.interactiveMode == InteractiveMode::On)
            state.interactiveMode = InteractiveMode::Off;
    }
    EndAgentTick(state);
}

void ConfirmProbe(int& status) {
    AgentState& state = Agent();
    const bool testMode = CheckTestMode(state, true);
    // The question names the address the probe will actually use: the test address in test mode,
    // otherwise the descriptor's base URL.
    const Text address = testMode ? state.testModeAddress : OwnDescriptor().GetUpdateBaseUrl();
    const AgentInstalledDescriptor installed;
    const Text text =
        ConfirmProbeText(installed.GetAUText("s22"), installed.GetAUText("s23"),
                         installed.GetAUText("s24"), address, testMode, installed.ProgramName());
    if (!AgentAsk(text, false)) status = 0;
}

void PerformShot() {
    AgentState& state = Agent();
    ProcessTrace() << " Fire  " << ReadableAgentTime(AgentNow()) << EndLine;
    CheckTestMode(state, true);
    state.phase = AgentPhase::Probe;
    NotifyMonitor(kMonitorInfoDownload, 1);
    Text fetchError;
    // Passes a full path as the file name; DownloadFileAU keeps only its name part.
    const bool ok = DownloadFileAU(OwnDescriptor().GetUpdateBaseUrl(), DownloadedDescriptorPath(),
                                   DownloadKind::Info, fetchError);
    NotifyMonitor(kMonitorInfoDownload, 2);
    // The probe time is recorded whether or not the download succeeded.
    AgentInstalledDescriptor().SetProbeSecondsLast(AgentNow());

    bool done = false;
    int status = 0;
    Text reason;
    const bool eligible = GetOkToPerformAU(ok, status, reason);
    // A cut update that the fetched publication no longer asks for is over.
    int32_t cutStamp = 0;
    // This runs only after a successful fetch, because a failed download says nothing about
    // whether the publication still asks for the cut update.
    if (ok && !eligible && AgentInstalledDescriptor().UpdateInProgress(cutStamp))
        AgentInstalledDescriptor().ClearUpdateInProgress();
    if (eligible) {
        Marker(" ==== PerformShot-1 ====");
        done = true;
        AgentInstalledDescriptor installed;
        // The previous offer time and stamp are kept so that a busy setup folder can undo this
        // offer.
        const int64_t offeredAt = installed.ReAskSecondsLast();
        const int32_t offeredStamp = installed.Stamp();
        installed.RecordOffer(AgentNow(), AgentDownloadedDescriptor().Stamp());
        bool setupFolderBusy = false;
        if (AgentDownloadedDescriptor().AutoInform()) {
            PerformAutoInform();
        } else if (PerformAutoUpdate(setupFolderBusy)) {
            ReStartAutoUpdateExe();
        } else if (setupFolderBusy) {
            // Not offered after all: the next probe offers it again.
            installed.RecordOffer(offeredAt, offeredStamp);
            if (state.interactiveMode == InteractiveMode::On)
                AgentNoticeBox(WithProgramName(installed.GetAUText("s25", kSetupFolderBusyText),
                                               installed.ProgramName()),
                               false);
        }
        Marker(" ==== PerformShot-2 ====");
    }
    if (state.interactiveMode == InteractiveMode::On) {
        WaitPumping(1000, 0);
        StubWindowUi().ShowWindow(false);
        // Only a probe that reached neither the inform page nor the update reports why nothing
        // came.
        if (!done) ReportIdleProbe(fetchError, status, reason);
    }
}

// Fetches and stores the descriptor without an eligibility check, an offer or a probe-time record.
bool JustDownloadInfoFile() {
    NotifyMonitor(kMonitorInfoDownload, 1);
    Text error;
    const bool result = DownloadFileAU(OwnDescriptor().GetUpdateBaseUrl(),
                                       DownloadedDescriptorPath(), DownloadKind::Info, error);
    NotifyMonitor(kMonitorInfoDownload, 2);
    return result;
}

intptr_t AgentWindowMessage(unsigned message, uintptr_t wParam, intptr_t lParam) {
    AgentState& state = Agent();
    if (message == wm_ShutDown) {
        // The countdown is stored for the update steps, which check it for 0 before shutting
        // anything down.
        state.stopCountdown = int32_t(wParam);
        // The wait for the program to end has no limit: a stop at once ends
        // it, and the update with it. Elsewhere the probe goes on to its
        // next step, where the update ends before anything is shut down.
        if (state.waitingForProgram && wParam == 0) PostQuitMessage(0);
        return 0;
    }
    AgentInstalledDescriptor installed;
    const AgentDownloadedDescriptor downloaded;
    // Descriptors are created fresh for each message, and only the installed one is writable.
    return RunAgentCommand(state, installed, downloaded, int32_t(wParam), int32_t(lParam));
}

} // namespace zelkor
