#include "stub/agent_update.h"

#include <windows.h>

#include "environment/path_placeholders.h"
#include "net/http_download.h"
#include "setup/setup_folder.h"
#include "setup/setup_logic.h"
#include "setup/setup_run.h"
#include "stub/agent_boxes.h"
#include "stub/agent_descriptors.h"
#include "stub/agent_download.h"
#include "stub/agent_publication.h"
#include "stub/installer_run.h"
#include "stub/log_text.h"
#include "stub/process_state.h"
#include "trust/held_file.h"
#include "ui/stub_window.h"
#include "update/agent_state.h"
#include "update/process_analyzer.h"
#include "update/update_cycle.h"
#include "util/developer_mode.h"
#include "util/file_helpers.h"
#include "util/monitor_codes.h"
#include "util/path_text.h"
#include "util/platform_folders.h"
#include "util/process_info.h"
#include "util/run_control.h"
#include "util/trace.h"
#include "util/win_handles.h"
#include "util/window_helpers.h"

namespace zelkor {
namespace {

void Marker(int step) {
    ProcessTrace() << " ==== PerformAutoUpdate-" << step << " ====" << EndLine;
}

// Ends the running program by the descriptor's method and waits for it.
// False when a stop request (a quit waiting in the queue) came first: each
// request box would be cut short at once, again and again, and the
// program still runs.
bool ShutDownProgram(const Text& program, const Text& method) {
    const ShutdownAction action = ShutdownActionOf(method);
    if (action == ShutdownAction::MessageBox) {
        const Text text =
            WithProgramName(AgentInstalledDescriptor().GetAUText("s15"), FileNamePart(program));
        while (IsProgramRunning(program)) {
            if (QuitPending() || Agent().stopCountdown == 0) return false;
            AgentNoticeBox(text, true);
        }
    }
    LogLine("Shut Down Process() - START  (%)  Method: %", program, method);
    Marker(8);
    if (action == ShutdownAction::Close) CloseProgram(program, true);
    if (action == ShutdownAction::Quit) QuitProgram(program, true);
    if (action == ShutdownAction::Terminate) TerminateProgram(program, true);
    // The wait ends early for a stop request, and the update with it.
    Agent().waitingForProgram = true;
    if (action != ShutdownAction::None) WaitForProgramEnd(program, 0);
    Agent().waitingForProgram = false;
    Marker(9);
    LogLine("Shut Down Process() - END");
    return !QuitPending();
}

// What an update has recorded on its way.
struct UpdateAttempt {
    int64_t sequence = 0;    // the signed publication's, 0 for none
    bool inProgress = false; // the record of the update in progress stands
    bool setupFolderBusy = false;
};

// Steps 7 to 15 for an installer that this update downloaded and checked:
// shut the program down, run the installer, record, tell, restart.
// `held`: the installer, held from its check; let go so that it can go.
bool InstallUpdate(const Text& installer, HeldFile& held,
                   const InstalledUpdateDescriptor& installed,
                   const DownloadedUpdateDescriptor& downloaded, UpdateAttempt& attempt) {
    Marker(7);
    // A stop request (also one that came while a question was up), or a
    // setup folder that another run holds (the
    // installer that installed this agent may still run), ends the update
    // before anything is shut down or run. Without a folder the installer
    // would land in the root of the drive.
    if (QuitPending() || Agent().stopCountdown == 0) return false;
    const Text folder = GetSetupTempDir();
    if (folder.empty()) {
        LogLine("Setup folder in use: the update waits for the next probe");
        ReleaseSetupTempDir();
        attempt.setupFolderBusy = true;
        return false;
    }
    SetInstallDirs(installed.TargetDir(), installed.SharedDir(), installed.AuxiliaryDir());
    const Text program = ExpandPlaceholders(downloaded.RunningProcess(), "\\");
    const bool wasRunning = IsProgramRunning(program);
    if (!ShutDownProgram(program, downloaded.ShutDownMethod())) {
        ReleaseSetupTempDir();
        return false;
    }
    const bool restart =
        MayRestartProgram(downloaded.RestartProcess(), wasRunning, IsProgramRunning(program));

    AgentState& state = Agent();
    state.phase = AgentPhase::Install;
    NotifyMonitor(kMonitorSetupRun, 1);
    Marker(10);
    const RunResult run = ExtractAndRun(
        StubWindowUi(), folder, installer, OwnDescriptor().GetAgentExeName(),
        OriginalInfoFileSwitch(DownloadedDescriptorPath()), !downloaded.BackgroundUpdate());
    // The agent lives on: a manual run of the same installer may use the
    // folder from here on.
    ReleaseSetupTempDir();
    ProcessTrace() << " Removed " << folder << EndLine;
    Marker(11);
    NotifyMonitor(kMonitorSetupRun, 2);
    const bool result = run.completed;
    // Gone before the user hears how it went, and before the update is
    // recorded as ended.
    held.Close();
    ClearFile(installer);
    if (result) {
        AgentInstalledDescriptor().RecordInstalled(downloaded.VersionNew(), attempt.sequence,
                                                   attempt.inProgress);
        attempt.inProgress = false;
    }

    bool answer = true;
    if (result && (downloaded.InformFinish() || state.interactiveMode == InteractiveMode::On)) {
        const Text text16 = WithProgramName(installed.GetAUText("s16"), downloaded.ProgramName());
        if (restart)
            answer = AgentAsk(text16 + installed.GetAUText("s17"), false);
        else
            AgentNoticeBox(text16, false);
    }
    if (restart && answer) {
        const KernelHandle started(RunProgram(program, Text(), SW_SHOWNORMAL));
    }
    return result;
}

bool Finish(bool result) {
    Marker(12);
    LogFlag("PerformAutoUpdate() - END    Result=", result);
    return result;
}

} // namespace

bool PerformAutoUpdate(bool& setupFolderBusy) {
    LogLine("PerformAutoUpdate() - START");
    Marker(4);
    setupFolderBusy = false;
    AgentState& state = Agent();
    const AgentInstalledDescriptor installed;
    const AgentDownloadedDescriptor downloaded;
    if (downloaded.DownloadURL_UPDATE().empty() || downloaded.NameOfUpdateFile().empty())
        return Finish(false);
    Marker(5);
    const bool interactive = state.interactiveMode == InteractiveMode::On;
    const bool developer = IsDeveloperMode();
    if (downloaded.RequestConfirmationBeforeDownload() && !interactive) {
        const Text question = UpdateQuestion(
            installed.GetAUText("s11"), installed.GetAUText("s12"), installed.GetAUText("s13"),
            downloaded.RequestConfirmationBeforeInstall(), downloaded.ProgramName(), developer);
        if (!AgentAsk(question, true)) return Finish(false);
    }

    Marker(6);
    UpdateAttempt attempt;
    // Until the update ends, a start that finds this record knows that a
    // kill or a crash cut it short (RecoverCutUpdate).
    attempt.inProgress = AgentInstalledDescriptor().SetUpdateInProgress(
        downloaded.Stamp(), FileDosDateTime(ProgramPath()));
    state.phase = AgentPhase::Download;
    NotifyMonitor(kMonitorSetupDownload, 1);
    // Downloaded, checked and run from the agent's own name only.
    const Text installer = AgentDownloadPath(DownloadKind::Update);
    Text error;
    bool ok = DownloadFileAU(downloaded.DownloadURL_UPDATE(), downloaded.NameOfUpdateFile(),
                             DownloadKind::Update, error);
    NotifyMonitor(kMonitorSetupDownload, 2);
    // Held from its check to its run: what runs is what was checked.
    HeldFile held(installer);
    if (ok) {
        const Text digest = held.Sha256();
        ok = CheckDownloadedFile(digest, attempt.sequence) == PublicationVerdict::Accepted &&
             UpdateKeepsTheKey(installer);
    }
    if (ok && downloaded.RequestConfirmationBeforeInstall() && !interactive)
        ok = AgentAsk(
            InstallQuestion(installed.GetAUText("s14"), downloaded.ProgramName(), developer), true);
    const bool result = ok && InstallUpdate(installer, held, installed, downloaded, attempt);
    setupFolderBusy = attempt.setupFolderBusy;
    held.Close();
    // Declined, refused, stopped or ended early: no installer stays behind.
    ClearFile(installer);
    if (attempt.inProgress) AgentInstalledDescriptor().ClearUpdateInProgress();
    return Finish(result);
}

void RecoverCutUpdate() {
    AgentInstalledDescriptor installed;
    int32_t stamp = 0;
    uint32_t agentTime = 0;
    if (!installed.UpdateInProgress(stamp, agentTime)) return;
    LogLine("Update of Stamp=% was cut short: its leftovers go, it is offered again",
            IntToText(stamp));
    const Text installer = AgentDownloadPath(DownloadKind::Update);
    DeleteStalePartialFiles(installer);
    ClearFile(installer);
    // Named after the agent that ran the update, which the update may have
    // replaced since. Emptied by its claim, unless a run still holds it
    // (an engine that outlived the agent): that run's files stay.
    const Text folder = SetupFolderName(TempDir(true), agentTime);
    if (ClaimSetupFolder(folder) == SetupFolderClaim::Claimed) RemoveDirTree(folder, false);
    ReleaseSetupFolder();
    // Without waiting for the schedule; a probe at every start (interval
    // 0) comes anyway.
    if (installed.ProbeSecondsInterval() != 0) Agent().performNow = true;
}

void ReStartAutoUpdateExe() {
    LogLine(".. ReStartAutoUpdateExe() - Start");
    if (Agent().stopCountdown <= 0) {
        const Text agent = ProgramDir(true) + OwnDescriptor().GetAgentExeName();
        const Text args = RestartAgentArgs(EncodeTransientOverrides());
        LogLine(".. WinExec - \"%\" %", agent, args);
        const KernelHandle started(RunProgram(agent, args, SW_HIDE));
        WaitPumping(1000, 0);
        LogLine(".. PostMessage(WM_DESTROY)");
        PostMessageA(MainWindow(), WM_DESTROY, 0, 0);
    }
    LogLine(".. ReStartAutoUpdateExe() - End");
}

} // namespace zelkor
