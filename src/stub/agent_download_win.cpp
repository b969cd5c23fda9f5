#include "stub/agent_download.h"

#include <windows.h>

#include "net/check_404_page.h"
#include "net/http_download.h"
#include "net/http_query.h"
#include "net/memory_download.h"
#include "package/tokens.h"
#include "stub/agent_boxes.h"
#include "stub/agent_descriptors.h"
#include "stub/agent_publication.h"
#include "stub/log_text.h"
#include "stub/process_state.h"
#include "ui/stub_window.h"
#include "update/agent_state.h"
#include "util/file_helpers.h"
#include "util/path_calls.h"
#include "util/path_text.h"
#include "util/platform_folders.h"
#include "util/process_info.h"
#include "util/run_control.h"
#include "util/trace.h"
#include "util/whole_file.h"
#include "util/window_helpers.h"

namespace zelkor {
namespace {

Text KindLabel(DownloadKind kind) {
    const AgentInstalledDescriptor installed;
    if (kind == DownloadKind::Update)
        return installed.GetAUText("s32", "Downloading UPDATE File...");
    if (kind == DownloadKind::Inform)
        return installed.GetAUText("s33", "Downloading INFORM File...");
    return installed.GetAUText("s31", "Downloading INFO File...");
}

// A local or network source. The descriptor is read into memory within the
// bound of a download; installers and inform files are copied to `target`.
void FetchLocal(const Text& source, const Text& target, DownloadKind kind, Text& content,
                Text& errorText) {
    const int64_t size = FileSizeByName(source);
    if (kind == DownloadKind::Info) {
        if (size > kMaxMemoryDownload) {
            errorText = TooLargeError(source);
            return;
        }
        content = ReadFileText(source, kMaxMemoryDownload, 0);
        return;
    }
    if (size > 0 && !CopyPath(source, target, false)) errorText = source + "<P><P>File not Found!";
}

} // namespace

// The installer's name ends in ".exe": the extraction writes the new agent
// only from a volume named like a program, and without it an update would
// keep the old agent (and its old key).
Text AgentDownloadPath(DownloadKind kind) {
    return ProgramPath() + (kind == DownloadKind::Update ? ".update.exe" : ".inform");
}

bool DownloadFileAU(const Text& baseAddress, const Text& fileNameIn, DownloadKind kind,
                    Text& errorText) {
    AgentState& state = Agent();
    bool result = false;
    errorText.clear();
    Text content;
    const Text target = kind == DownloadKind::Info ? Text() : AgentDownloadPath(kind);
    const Text fileName = FileNamePart(fileNameIn);
    const Text base = state.testMode ? state.testModeAddress : baseAddress;
    Text source = FillText("%\\%", base, fileName);
    const bool local = FileExists(source);
    ProcessTrace() << " DownloadFileAU: " << local << ' ' << source << EndLine;
    LogFlag("TestMode=", state.testMode);
    LogLine("Download START: %", source);

    const AgentDownloadedDescriptor downloaded;
    const bool confirmDownload = downloaded.RequestConfirmationBeforeDownload();
    // Whatever stood at the name (an earlier download, declined or cut
    // short) goes first: only a file this call completed is checked and used.
    if (!target.empty() && !ClearFile(target)) {
        errorText = source + "<P><P>Unable to Download File!";
    } else if (local) {
        FetchLocal(source, target, kind, content, errorText);
    } else if (!state.testMode && InternetConnected()) {
        const bool interactive = state.interactiveMode == InteractiveMode::On;
        const bool showWindow = kind == DownloadKind::Update && confirmDownload && !interactive;
        // Pauses only where a person watches the window.
        const bool seen = interactive || showWindow;
        if (seen) WaitPumping(500, 0);
        const AgentInstalledDescriptor installed;
        StubWindowUi().Caption(KindLabel(kind), installed.FontName(), installed.FontSize(),
                               installed.CharSet());
        source = FillText("%/%", base, fileName);
        SetDownloadAbort(false);
        if (showWindow) StubWindowUi().ShowWindow(true);
        HTTP_DownloadFile_Incremental(interactive ? MainWindow() : nullptr, source, target, content,
                                      &StubWindowUi(), errorText);
        if (showWindow) StubWindowUi().ShowWindow(false);
        // A transfer that ended early leaves only its partial file: a
        // failed download, not a file with a foreign token.
        if (errorText.empty() && !target.empty() && !FileExists(target))
            errorText = source + "<P><P>Unable to Download File!";
        if (seen) WaitPumping(500, 0);
    }
    LogLine("Download END:   %", source);

    if (kind == DownloadKind::Info) {
        if (errorText.empty() && !content.empty())
            errorText = Check404Page(Text(), content, source, Text());
        // Nothing of a descriptor is stored or read before it verifies.
        if (errorText.empty() && !content.empty()) {
            const PublicationVerdict verdict = CheckDownloadedDescriptor(content);
            if (verdict != PublicationVerdict::Accepted) {
                if (verdict != PublicationVerdict::Applied) errorText = PublicationRefusal(verdict);
                return false;
            }
        }
        if (errorText.empty() && !content.empty()) {
            // Whole or not at all: the engine and a controlling process
            // read it too.
            result = WriteFileWhole(ProgramDir(true) + fileName, content);
        }
        return result;
    }

    if (errorText.empty()) {
        result = true;
        if (!SameAgentToken(OwnDescriptor(), target,
                            kind == DownloadKind::Update ? TokenCarrier::Installer
                                                         : TokenCarrier::TokenFile)) {
            result = false;
            const Text message = Check404Page(target, Text(), source, kBadTokenError);
            ClearFile(target);
            LogLine("ERROR: %", message);
            AgentErrorBox(message, true);
        }
    } else if (source.size() > 2 && confirmDownload) {
        Text message;
        const AgentInstalledDescriptor installed;
        if (DownloadAbortRequested())
            message = installed.GetAUText("s3", "File Download Aborted!");
        else if (source[1] == ':' || (source[0] == '\\' && source[1] == '\\'))
            message = FillText("%<P><P>%", source, installed.GetAUText("s4", "File not Found!"));
        else
            message =
                FillText("%<P><P>%", source, installed.GetAUText("s5", "Unable to Download File!"));
        LogLine("ATTENTION: %", message);
        AgentNoticeBox(message, true);
    }
    return result;
}

} // namespace zelkor
