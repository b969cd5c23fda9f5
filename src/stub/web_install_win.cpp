#include "stub/web_install.h"

#include <windows.h>

#include "net/check_404_page.h"
#include "net/download_control.h"
#include "net/download_errors.h"
#include "net/http_download.h"
#include "net/http_query.h"
#include "net/web_installer.h"
#include "package/file_info.h"
#include "package/package_text.h"
#include "package/tokens.h"
#include "setup/setup_run.h"
#include "stub/installer_run.h"
#include "stub/log_text.h"
#include "stub/process_state.h"
#include "trust/held_file.h"
#include "trust/pin_check.h"
#include "trust/publication.h"
#include "ui/message_box_text.h"
#include "ui/stub_window.h"
#include "util/file_helpers.h"
#include "util/platform_folders.h"
#include "util/process_info.h"
#include "util/run_control.h"
#include "util/switches.h"
#include "util/trace.h"
#include "util/window_helpers.h"

namespace zelkor {

RunResult RunWebInstaller(RunUi& ui, const Text& agentName) {
    const TGFileInfo& own = OwnDescriptor();
    if (!agentName.empty()) WriteWebAgentCopy(agentName);
    Text base = own.GetWebBaseUrl();
    const Text programFolder = ProgramDir(true);
    if (!own.SkipLocalWebSetup() && FileExists(programFolder + own.GetWebSetupName())) {
        base = ProgramDir(false);
    }
    return WebInstall(ui, GetSetupTempDir(), base, own.GetWebSetupName());
}

void WriteWebAgentCopy(const Text& agentName) {
    const Text program = ProgramPath();
    WriteFileText(FillText("%\\%", GetSetupTempDir(), agentName),
                  WebAgentCopyImage(ReadFileText(program, 0, 0)), FileDosDateTime(program), false);
}

RunResult WebInstall(RunUi& ui, const Text& folder, const Text& baseLocation,
                     const Text& fileName) {
    const TGFileInfo& own = OwnDescriptor();
    WebOutcome outcome = WebOutcome::Ready;
    Text error;
    bool downloaded = false;
    Text packagePath = WebPackagePath(baseLocation, fileName);
    const bool hidden = IsHiddenRun(ui, own);
    const int charset = own.GetLangCharset();
    const Text buttons = own.GetLangText("BtnText", kDefaultButtonCaptions);
    const Text url = WebPackageUrl(baseLocation, fileName);

    if (!FileExists(packagePath)) {
        ui.Caption(own.GetLangText("s10", "Downloading File..."), own.GetLangFontName(),
                   own.GetLangFontSize(), charset);
        bool declinedAsk = false;
        if (AsksBeforeDownload(own.ConfirmDownload(), hidden)) {
            const Text question = DownloadQuestion(
                own.GetLangText("s11",
                                "<b>INTERNET DOWNLOAD</b><p><p>Zelkor will download the Setup "
                                "File from the Internet...<p>Please make sure your Internet "
                                "connection is properly set.<p><p>Continue with Setup?<p><P>Size: "
                                "<SIZE> MB<P>"),
                own.GetWebSetupSize());
            declinedAsk =
                !ui.AskYesNo(question, own.GetLangText("Confirm", "Confirm"), charset, buttons);
        }
        outcome = DownloadBlocker(declinedAsk, InternetConnected());
        if (outcome == WebOutcome::NoConnection)
            error =
                own.GetLangText("s12", "No valid Internet Connection.<p>Can not Download File!");
        SetDownloadAbort(false);
        packagePath = TempDir(true) + fileName;
        // A file at the target name that this run did not complete must
        // never run (a run killed before its clean-up leaves one, maybe
        // read-only): only this run's renamed download may stand there.
        if (outcome == WebOutcome::Ready && !ClearFile(packagePath)) {
            outcome = WebOutcome::Failed;
            error = ConnectionError(url);
        }
        if (outcome == WebOutcome::Ready) {
            Text content;
            HTTP_DownloadFile_Incremental(hidden ? nullptr : MainWindow(), url, packagePath,
                                          content, &ui, error);
            // A transfer that ended early leaves only its partial file: say
            // so, rather than blaming the token of a file that is not there.
            if (error.empty() && !FileExists(packagePath)) error = ConnectionError(url);
            downloaded = error.empty();
            // Stopped by the user (the window's first close request), or failed.
            if (!downloaded)
                outcome = DownloadAbortRequested() ? WebOutcome::Aborted : WebOutcome::Failed;
        }
        // The full bar stays a moment for a person to see; nobody waits
        // for an empty one, and a hidden run for nothing.
        if (!hidden && downloaded) WaitPumping(300, 0);
        ui.SetRange(10, 0, Text());
    }
    // Held from its check to its run: what runs is what was checked.
    HeldFile held(packagePath);
    if (outcome == WebOutcome::Ready) {
        const TGFileInfo downloadedInfo(packagePath, ProgramTextOfPackage);
        if (!SameWebToken(downloadedInfo, own)) {
            outcome = WebOutcome::Failed;
            error = Check404Page(packagePath, Text(), url, kBadTokenError);
        }
    }
    if (outcome == WebOutcome::Ready &&
        !PinAllows(own.GetWebSetupDigest(), [&held] { return held.Sha256(); })) {
        outcome = WebOutcome::Failed;
        error = PublicationRefusal(PublicationVerdict::WrongFile);
    }
    RunResult result;
    if (outcome == WebOutcome::Ready)
        result = ExtractAndRun(ui, folder, packagePath, Text(), EngineSwitches(), !hidden);
    else
        result.exitCode = WebInstallExitCode(outcome, RunCalledOff());
    held.Close();
    if (downloaded) ClearFile(packagePath);
    // The user who declined has heard enough.
    if (outcome != WebOutcome::Ready && outcome != WebOutcome::Declined) {
        ProcessTrace() << " WebInstall: " << error << EndLine;
        ui.TellError(error, own.GetLangText("Error", "Error"), charset, buttons);
    }
    return result;
}

} // namespace zelkor
