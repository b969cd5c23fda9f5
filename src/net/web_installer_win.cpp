/*
 * Runs a web installer: it finds the full installer beside the program or downloads it into the
 * temp folder, checks its web token against the running descriptor, then extracts and runs it. In
 * WebInstall the string `error` carries the whole state. Empty means go on, kDeclined marks a
 * quiet stop that exits as cancelled, and any other text is traced, shown to the user and ends the
 * run as failed. A downloaded package is deleted after its run; one found locally stays.
 */
#include "net/web_installer.h"

#include "net/check_404_page.h"
#include "net/download_control.h"
#include "net/download_errors.h"
#include "net/http_download.h"
#include "net/http_query.h"
#include "package/file_info.h"
#include "package/tokens.h"
#include "setup/file_helpers.h"
#include "setup/setup_logic.h"
#include "setup/setup_run.h"
#include "stub/process_state.h"
#include "ui/message_box.h"
#include "ui/stub_window.h"
#include "ui/window_helpers.h"
#include "util/process_info.h"
#include "util/switches.h"
#include "util/trace.h"
#include "util/value_helpers.h"

namespace zelkor {
namespace {

// The user declined the download: the run stops without a message.
const char* const kDeclined = "!";

Text WithTrailingBackslash(const Text& folder) {
    return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

// A file at the target name that this run did not complete must never run
// (a run killed before its clean-up leaves one, maybe read-only): the name
// is cleared first, so that only this run's renamed download stands there.
bool ClearDownloadTarget(const Text& path) {
    // Clearing the attributes first lets a read-only leftover be deleted. The result is true
    // whenever nothing remains at the path, including when nothing was there.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
    return !FileExists(path);
}

} // namespace

void RunWebInstaller(const Text& agentName) {
    const TGFileInfo& own = OwnDescriptor();
    // The agent copy is written before the package is looked for, whichever way the install later
    // goes.
    if (!agentName.empty()) WriteWebAgentCopy(agentName);
    Text base = own.GetWebBaseUrl();
    const Text programFolder = ProgramDir(true);
    // A setup file beside the program replaces the web base URL, unless the descriptor skips the
    // local copy.
    if (!own.SkipLocalWebSetup() && FileExists(programFolder + own.GetWebSetupName())) {
        base = ProgramDir(false);
    }
    WebInstall(GetSetupTempDir(), base, own.GetWebSetupName());
}

void WriteWebAgentCopy(const Text& agentName) {
    const Text program = ProgramPath();
    // The copy keeps the program's DOS date and time.
    WriteFileText(GetSetupTempDir() + "\\" + agentName,
                  WebAgentCopyImage(ReadFileText(program, 0, 0)), FileDosDateTime(program), false);
}

void WebInstall(const Text& folder, const Text& baseLocation, const Text& fileName) {
    const TGFileInfo& own = OwnDescriptor();
    Text error;
    bool downloaded = false;
    // The package is first looked for under the base taken as a folder; the same base also forms
    // the URL.
    Text packagePath = WithTrailingBackslash(baseLocation) + fileName;
    const bool hidden = HasSwitch("/hide") || own.IsHiddenSetup();
    const int charset = own.GetLangCharset();
    const Text buttons = own.GetLangText("BtnText", kDefaultButtonCaptions);
    const Text url = baseLocation + "/" + fileName;

    if (!FileExists(packagePath)) {
        SetStubCaption(CaptionLabel(), own.GetLangText("s10", "Downloading File..."),
                       own.GetLangFontName(), own.GetLangFontSize(), charset);
        if (own.ConfirmDownload() && !hidden) {
            const Text question = DownloadQuestion(
                own.GetLangText("s11",
                                "<b>INTERNET DOWNLOAD</b><p><p>Zelkor will download the Setup "
                                "File from the Internet...<p>Please make sure your Internet "
                                "connection is properly set.<p><p>Continue with Setup?<p><P>Size: "
                                "<SIZE> MB<P>"),
                own.GetWebSetupSize());
            if (!AskYesNo(kOwnerWithHeading, question, own.GetLangText("Confirm", "Confirm"),
                          charset, buttons))
                error = kDeclined;
        }
        // Checked after the question, so a missing connection replaces a declined answer with its
        // own message.
        if (!InternetConnected())
            error =
                own.GetLangText("s12", "No valid Internet Connection.<p>Can not Download File!");
        // The abort flag is cleared before the download, so a stop left set earlier does not end
        // it at once.
        SetDownloadAbort(false);
        // A download always lands in the temp folder, never at the base location.
        packagePath = TempDir(true) + fileName;
        // A leftover that cannot be removed stops the run before anything is fetched.
        if (error.empty() && !ClearDownloadTarget(packagePath)) error = ConnectionError(url);
        if (error.empty()) {
            Text content;
            HTTP_DownloadFile_Incremental(hidden ? nullptr : MainWindow(), url, packagePath,
                                          content, StubProgress, error);
            // A transfer that ended early leaves only its partial file: say
            // so, rather than blaming the token of a file that is not there.
            if (error.empty() && !FileExists(packagePath)) error = ConnectionError(url);
            downloaded = error.empty();
        }
        // The window keeps pumping messages for about a second around the last progress call,
        // whether the download ran or not.
        WaitPumping(300, 0);
        StubProgress(0, 0, 10, 0, 1, Text());
        WaitPumping(700, 0);
    }
    if (error.empty()) {
        // Reached both for a local package and for a fresh download, so an installer whose token
        // differs never runs.
        const TGFileInfo downloadedInfo(packagePath);
        if (!SameWebToken(downloadedInfo, own))
            error = Check404Page(packagePath, Text(), url, "Bad Secret Token!");
    }
    if (error.empty())
        ExtractAndRun(folder, packagePath, Text(), CommandLineArgs(), !hidden);
    else
        SetExitCode(error == kDeclined ? kExitUserCancelled : kExitSetupFailed);
    // Only this run's download is removed; a package found locally is left in place.
    if (downloaded) DeleteFileA(packagePath.c_str());
    // The declined marker is not a message, so it is neither traced nor shown.
    if (!error.empty() && error != kDeclined) {
        Trace() << CurrentProcessId() << " WebInstall: " << error << EndLine;
        ShowErrorBox(kOwnerWithHeading, error, own.GetLangText("Error", "Error"), charset, buttons);
    }
}

} // namespace zelkor
