/*
 * Runs the inform path that a downloaded descriptor can choose instead of an update. It downloads
 * the named inform file beside the program, checks its SHA-256 against the stored descriptor, and
 * shows the page taken from the token file's remainder. The monitor hears when the download starts
 * and ends, and trace markers 1 to 4 record how far the run got. The new version and publication
 * sequence are recorded as installed only when the page dialog returns true.
 */
#include "stub/agent_inform.h"

#include <windows.h>

#include "package/tokens.h"
#include "stub/agent_descriptors.h"
#include "stub/agent_download.h"
#include "stub/agent_publication.h"
#include "stub/log_text.h"
#include "stub/process_state.h"
#include "trust/held_file.h"
#include "ui/inform_dialog.h"
#include "ui/stub_window.h"
#include "update/agent_state.h"
#include "util/file_helpers.h"
#include "util/monitor_codes.h"
#include "util/run_control.h"
#include "util/text_file.h"
#include "util/trace.h"

namespace zelkor {
namespace {

void Marker(int step) {
    ProcessTrace() << " ==== PerformAutoInform-" << step << " ====" << EndLine;
}

bool Finish(bool result) {
    LogFlag("PerformAutoInform() - END ", result);
    return result;
}

} // namespace

bool PerformAutoInform() {
    LogLine("PerformAutoInform() - START ");
    Marker(1);
    const AgentDownloadedDescriptor downloaded;
    const Text informName = downloaded.NameOfInformFile();
    // Without an update address or an inform name there is nothing to fetch, so the run ends false
    // before any download.
    if (downloaded.DownloadURL_UPDATE().empty() || informName.empty()) return Finish(false);
    Marker(2);
    Agent().phase = AgentPhase::Download;
    NotifyMonitor(kMonitorSetupDownload, 1);
    Text error;
    const bool ok =
        DownloadFileAU(downloaded.DownloadURL_UPDATE(), informName, DownloadKind::Inform, error);
    NotifyMonitor(kMonitorSetupDownload, 2);
    if (!ok) return Finish(false);
    Marker(3);
    // The very file this download completed, held while it is checked and
    // read, within the bound of a token file: what shows is what was checked.
    const Text path = AgentDownloadPath(DownloadKind::Inform);
    HeldFile held(path);
    const Text file = ReadFileText(path, int64_t(kMaxTokenFileSize), 0);
    int64_t sequence = 0;
    const Text digest = held.Sha256();
    // A refused digest ends the run before anything is parsed or shown; on acceptance, sequence
    // holds the publication's sequence for the record below.
    if (CheckDownloadedFile(digest, sequence) != PublicationVerdict::Accepted) return Finish(false);
    const Text page = TextOfFile(ParseTokenFile(file).rest);
    const AgentInstalledDescriptor installed;
    const bool result =
        ShowInformPage(MainWindow(), installed.GetAUText("s34", "New Version"),
                       installed.GetAUText("s35", "Download"), installed.CharSet(),
                       installed.FontSize(), installed.FontName(), false, downloaded.AutoInformW(),
                       downloaded.AutoInformH(), downloaded.DownloadURL_INFORM(), page);
    // The last argument is false here, where the update path passes whether its in-progress record
    // still stands.
    if (result)
        AgentInstalledDescriptor().RecordInstalled(downloaded.VersionNew(), sequence, false);
    Marker(4);
    return Finish(result);
}

} // namespace zelkor
