#include "stub/installer_run.h"

#include <windows.h>

#include <utility>

#include "package/extract_package.h"
#include "package/file_info.h"
#include "package/package_text.h"
#include "setup/setup_logic.h"
#include "setup/setup_run.h"
#include "setup/span_relaunch.h"
#include "stub/log_text.h"
#include "stub/process_state.h"
#include "stub/web_install.h"
#include "ui/message_box_text.h"
#include "ui/stub_window.h"
#include "util/descriptor_keys.h"
#include "util/error_text.h"
#include "util/file_helpers.h"
#include "util/process_info.h"
#include "util/run_control.h"
#include "util/switches.h"
#include "util/trace.h"
#include "util/window_helpers.h"

namespace zelkor {
void RemoveSetupFolderOnDestroy(void*) {
    // A run still working stops: its folder goes now.
    CallOffRun();
    RemoveDirTree(ClaimedSetupDir(), false);
}

void InstallerRunTick(void* context) {
    // The run starts once: a tick while it runs, or a timer message posted
    // by another program, finds the timer stopped and does nothing.
    if (!StopSetupTimer()) return;
    *static_cast<RunResult*>(context) =
        PerformSetupRun(HasSwitch(kUnattendedSwitch) ? UnattendedUi() : StubWindowUi());
    // Only a folder this run claimed: another run's stays as it is.
    const Text folder = ClaimedSetupDir();
    RemoveDirTree(folder, false);
    if (!folder.empty()) ProcessTrace() << " Removed " << folder << EndLine;
    PostQuitMessage(0);
}

RunResult PerformSetupRun(RunUi& ui) {
    // Another run's folder, or one that could not be made new: nothing is
    // touched.
    if (GetSetupTempDir().empty()) return RefusedSetupRun();
    const TGFileInfo& own = OwnDescriptor();
    const Text agentName = own.CreateAgent() ? own.GetAgentExeName() : Text();
    if (own.WebInstaller()) return RunWebInstaller(ui, agentName);
    Text packagePath = GetSwitchValue(kSpanFileSwitch);
    if (packagePath.empty()) packagePath = ProgramPath();
    return ExtractAndRun(ui, GetSetupTempDir(), packagePath, agentName, EngineSwitches(),
                         !IsHiddenRun(ui, own));
}

Text EngineSwitches() {
    // An engine with a log switch of its own (Inno Setup's "/LOG=") would
    // write over the run's log.
    return WithoutSwitchIn(CommandLineArgs(), kLogSwitch);
}

bool IsHiddenRun(RunUi& ui, const TGFileInfo& own) {
    return HasSwitch(kHideSwitch) || ui.Unattended() || own.IsHiddenSetup();
}

RunResult ExtractAndRun(RunUi& ui, const Text& folderIn, const Text& packagePath,
                        const Text& agentName, const Text& extraSwitches, bool foreground) {
    Text folder = folderIn;
    RunResult result;
    const TGFileInfo info(packagePath, ProgramTextOfPackage);
    if (info.ShowActivityBar()) ui.ShowActivityBar();
    const int charset = info.GetLangCharset();
    ui.Caption(info.GetLangText("s1", "Extracting Files..."), info.GetLangFontName(),
               info.GetLangFontSize(), charset);
    if (!HasRoomForSetup(folder, info)) {
        ProcessTrace() << " Short of room: " << folder << " needs "
                       << int64_t(info.GetSpaceNeeded(folder)) << " bytes, has "
                       << int64_t(DiskFree(folder)) << EndLine;
        if (FindAltTempRoot() && !GetAltTempDir().empty()) folder = GetAltTempDir();
    }
    ProcessTrace() << " Files go to " << folder << EndLine;
    Trace() << "========= ForegroundOp=" << foreground << " ==========" << EndLine;

    // A hidden run asks nothing; an unattended one still ends, answered
    // No, where the temporary drive is short.
    const bool proceed =
        (!foreground && !ui.Unattended()) || ConfirmTempSpace(ui, folder, info, foreground);
    if (!proceed) {
        result.exitCode = kExitUserCancelled;
    } else {
        Text destination = folder;
        while (destination.size() > 3 && destination.back() == '\\')
            destination.pop_back();
        // Built in place: no temporary text per entry. A shown run starts
        // once its window is painted and ends with the extraction's own
        // pause on the full bar; nothing on it changes after that, so no
        // further pause follows. A hidden run takes none.
        const ExtractOptions options{
            packagePath,
            std::move(destination),
            agentName,
            info.GetLangText("s8",
                             "Please insert <B>DISK #<DISK_NUM></B> and press OK to continue"),
            info.GetLangText(kAttentionText, kAttentionText),
            info.GetLangText(kBtnTextKey, kDefaultButtonCaptions),
            charset,
            GetForcePrompt(),
            &ui,
            RunCalledOff,
            &ui,
            foreground,
            !foreground};
        if (foreground) ui.ShowWindow(true);
        PumpMessages(0);
        const ExtractOutcome outcome = ExtractPackage(options);

        if (!outcome.damage.empty())
            ProcessTrace() << " Package refused: " << outcome.damage << EndLine;
        if (outcome.incomplete)
            ProcessTrace() << " Not every file could be written: nothing is run" << EndLine;
        // A window closed during the run leaves nothing to run in: its
        // folder is gone. An incomplete extraction has no run entry: 1603.
        const bool stopped = RunCalledOff();
        if (!outcome.runEntry.empty() && outcome.packageValid && !stopped) {
            result = LaunchEngine(ui, OwnDescriptor(), ThisIs_AutoUpdateProg(), folder,
                                  outcome.runEntry, extraSwitches, foreground);
            if (result.platformError)
                ProcessTrace() << " Setup.exe not started: " << SystemMessage(result.platformError)
                               << EndLine;
            else
                ProcessTrace() << " Setup.exe ended: exit code " << result.exitCode
                               << ", completed " << result.completed << EndLine;
        } else if (outcome.cancelled || stopped)
            result.exitCode = kExitUserCancelled;
        else
            result.exitCode = outcome.packageValid ? kExitSetupFailed : kExitPackageInvalid;
        if (!outcome.packageValid)
            ui.TellError(info.GetLangText("s7",
                                          "Bad CRC!<P>This indicates that your setup file might be "
                                          "corrupted..."),
                         info.GetLangText(kErrorText, kErrorText), charset, options.buttonCaptions);
    }
    RemoveAltTempDir();
    return result;
}

bool ConfirmTempSpace(RunUi& ui, const Text& folder, const TGFileInfo& info, bool foreground) {
    // Built in place: no temporary text per entry.
    const SpaceQuestionTexts texts{
        info.GetLangText("s2", "Zelkor will extract files to your Temp Drive (<DRIVE>)<P>"),
        info.GetLangText("s3", "Limited Free Space on your Temp Drive! (<DRIVE>)<P>"),
        info.GetLangText(
            "s4", "<P>Estimated space required on your Temp drive is: <T>  <SPACE_REQ> MB<P>"),
        info.GetLangText("s5",
                         "Free space available on your Temp drive is: <T>  <SPACE_AVAIL> MB<P>"),
        info.GetLangText("s6", "<P>Continue with Setup?<P>")};
    const Text question = SpaceQuestion(texts, foreground && info.AskBeforeExtract(), folder,
                                        info.GetSpaceNeeded(folder), DiskFree(folder));
    if (question.empty()) return true;
    return ui.AskYesNo(question, info.GetLangText(kConfirmText, kConfirmText),
                       info.GetLangCharset(),
                       info.GetLangText(kBtnTextKey, kDefaultButtonCaptions));
}

} // namespace zelkor
