#include <windows.h>

#include "environment/path_placeholders.h"
#include "package/platform_crypto.h"
#include "setup/setup_run.h"
#include "stub/agent_cycle.h"
#include "stub/agent_publication.h"
#include "stub/installer_run.h"
#include "stub/log_text.h"
#include "stub/process_state.h"
#include "ui/stub_window.h"
#include "update/agent_state.h"
#include "update/descriptor_files.h"
#include "update/process_analyzer.h"
#include "update/update_cycle.h"
#include "util/file_helpers.h"
#include "util/monitor_codes.h"
#include "util/process_info.h"
#include "util/run_control.h"
#include "util/trace.h"
#include "util/value_helpers.h"
#include "util/win_handles.h"
#include "util/window_helpers.h"

namespace zelkor {
namespace {

void Marker(int step) {
    ProcessTrace() << " ==== PerformAutoUpdate-" << step << " ====" << EndLine;
}

// Ends the running program by the descriptor's method and waits for it.
void ShutDownProgram(const Text& program, const Text& method) {
    const ShutdownAction action = ShutdownActionOf(method);
    if (action == ShutdownAction::MessageBox) {
        const Text text =
            WithProgramName(InstalledUpdateDescriptor().GetAUText("s15"), FileNamePart(program));
        while (IsProgramRunning(program))
            AgentNoticeBox(text, true);
    }
    LogLine("Shut Down Process() - START  (%)  Method: %", program, method);
    Marker(8);
    if (action == ShutdownAction::Close) CloseProgram(program, true);
    if (action == ShutdownAction::Quit) QuitProgram(program, true);
    if (action == ShutdownAction::Terminate) TerminateProgram(program, true);
    if (action != ShutdownAction::None) WaitForProgramEnd(program, 0);
    Marker(9);
    LogLine("Shut Down Process() - END");
}

bool Finish(bool result) {
    Marker(12);
    LogFlag("PerformAutoUpdate() - END    Result=", result);
    return result;
}

} // namespace

bool PerformAutoUpdate() {
    LogLine("PerformAutoUpdate() - START");
    Marker(4);
    AgentState& state = Agent();
    const InstalledUpdateDescriptor installed;
    const DownloadedUpdateDescriptor downloaded;
    if (downloaded.DownloadURL_UPDATE().empty() || downloaded.NameOfUpdateFile().empty())
        return Finish(false);
    Marker(5);
    const bool interactive = state.interactiveMode == 1;
    const bool developer = IsDeveloperMode();
    if (downloaded.RequestConfirmationBeforeDownload() && !interactive) {
        const Text question = UpdateQuestion(
            installed.GetAUText("s11"), installed.GetAUText("s12"), installed.GetAUText("s13"),
            downloaded.RequestConfirmationBeforeInstall(), downloaded.ProgramName(), developer);
        if (!AgentAsk(question, true)) return Finish(false);
    }

    Marker(6);
    state.phase = kPhaseDownload;
    NotifyMonitor(kMonitorSetupDownload, 1);
    Text error;
    bool ok = DownloadFileAU(downloaded.DownloadURL_UPDATE(), downloaded.NameOfUpdateFile(),
                             kDownloadUpdate, error);
    NotifyMonitor(kMonitorSetupDownload, 2);
    // Run and deleted under the name the download stored it as: a name
    // with a folder part must not name some other file to run or delete.
    const Text installer = ProgramDir(true) + FileNamePart(downloaded.NameOfUpdateFile());
    // Held from its check to its run: what runs is what was checked.
    HeldFile held(installer);
    int64_t sequence = 0;
    if (ok) {
        const Text digest = held.Sha256();
        ok = CheckAgentPublication(nullptr, &digest, &sequence) == PublicationVerdict::Accepted;
    }
    if (ok && downloaded.RequestConfirmationBeforeInstall() && !interactive)
        ok = AgentAsk(
            InstallQuestion(installed.GetAUText("s14"), downloaded.ProgramName(), developer), true);
    if (!ok) return Finish(false);

    Marker(7);
    SetInstallDirs(installed.TargetDir(), installed.SharedDir(), installed.AuxiliaryDir());
    const Text program = ExpandPlaceholders(downloaded.RunningProcess(), "\\");
    const bool wasRunning = IsProgramRunning(program);
    ShutDownProgram(program, downloaded.ShutDownMethod());
    const bool restart =
        MayRestartProgram(downloaded.RestartProcess(), wasRunning, IsProgramRunning(program));

    state.phase = kPhaseInstall;
    NotifyMonitor(kMonitorSetupRun, 1);
    Marker(10);
    const RunResult run = ExtractAndRun(
        StubWindowUi(), GetSetupTempDir(), installer, OwnDescriptor().GetAgentExeName(),
        OriginalInfoFileSwitch(DownloadedDescriptorPath()), !downloaded.BackgroundUpdate());
    RemoveDirTree(GetSetupTempDir(), false);
    Marker(11);
    NotifyMonitor(kMonitorSetupRun, 2);
    const bool result = run.completed;
    InstalledUpdateDescriptor target;
    if (result) {
        target.SetVersionOriginal(downloaded.VersionNew());
        if (sequence) target.SetPublicationSequence(sequence);
    }
    held.Close();
    DeleteFileA(installer.c_str());

    bool answer = true;
    if (result && (downloaded.InformFinish() || interactive)) {
        const Text text16 = WithProgramName(installed.GetAUText("s16"), downloaded.ProgramName());
        if (restart)
            answer = AgentAsk(text16 + installed.GetAUText("s17"), false);
        else
            AgentNoticeBox(text16, false);
    }
    if (restart && answer) {
        const KernelHandle started(RunProgram(program, SW_SHOWNORMAL));
    }
    return Finish(result);
}

void ReStartAutoUpdateExe() {
    LogLine(".. ReStartAutoUpdateExe() - Start");
    if (Agent().stopCountdown <= 0) {
        const Text command = RestartAgentCommand(
            ProgramDir(true), OwnDescriptor().GetAgentExeName(), EncodeTransientOverrides());
        LogLine(".. WinExec - %", command);
        const KernelHandle started(RunProgram(command, SW_HIDE));
        WaitPumping(1000, 0);
        LogLine(".. PostMessage(WM_DESTROY)");
        PostMessageA(MainWindow(), WM_DESTROY, 0, 0);
    }
    LogLine(".. ReStartAutoUpdateExe() - End");
}

} // namespace zelkor
