/*
 * Wraps the shared eligibility checks for the agent. Each call builds fresh descriptor objects and
 * passes them, with the agent state, the agent clock and a platform size lookup, to the shared
 * checks, then logs the outcome. The lookup answers the checks' questions about local file sizes,
 * connectivity and HTTP sizes. A failed size check writes its expected size, actual size and
 * address to the log.
 */
#include "stub/agent_eligibility.h"

#include "update/eligibility.h"

#include "net/http_query.h"
#include "stub/agent_descriptors.h"
#include "stub/log_text.h"
#include "stub/process_state.h"
#include "update/agent_clock.h"
#include "util/file_helpers.h"
#include "util/process_info.h"
#include "util/trace.h"

namespace zelkor {
namespace {

class PlatformSizeLookup final : public DownloadSizeLookup {
  public:
    int64_t LocalFileSize(const Text& path) override {
        // A missing file gives -1, which keeps it apart from an existing empty file of size 0.
        return FileExists(path) ? FileSizeByName(path) : -1;
    }
    bool InternetConnected() override { return zelkor::InternetConnected(); }
    int32_t HttpFileSize(const Text& url) override { return HTTP_GetFileSize(url); }
};

void LogSizeFailure(const DownloadSizeCheck& check) {
    if (check.ok) return;
    LogLine("  InfoSize=%", IntToText(check.expected));
    LogLine("  HttpSize=%", IntToText(check.actual));
    LogLine("  URL=%", check.path);
}

} // namespace

bool GetOkToPerformAU(bool infoDownloaded, int& status, Text& reason) {
    const AgentInstalledDescriptor installed;
    const AgentDownloadedDescriptor downloaded;
    PlatformSizeLookup lookup;
    const Eligibility result =
        CheckEligibility(infoDownloaded, installed, downloaded, Agent(), AgentNow(), lookup);
    // Logs only when the size check ran and failed; a passing or skipped check leaves no lines
    // here.
    if (result.sizeChecked) LogSizeFailure(result.size);
    status = result.status;
    reason = result.reason;
    ProcessTrace() << " GetOkToPerformAU=" << status << EndLine;
    LogLine("GetOkToPerformAU = % - %", IntToText(status), reason);
    // Only kEligible counts as true; any other status still reaches the caller through status and
    // reason.
    return status == kEligible;
}

bool IsReAskDue() {
    return IsReAskDueAt(AgentInstalledDescriptor(), AgentNow());
}

bool IsValidForVersion() {
    return IsValidForVersion(AgentInstalledDescriptor(), AgentDownloadedDescriptor());
}

bool IsDownloadSizeOK(const Text& baseAddress, const Text& updateFileName,
                      const Text& informFileName) {
    PlatformSizeLookup lookup;
    const AgentState& state = Agent();
    const DownloadSizeCheck check =
        CheckDownloadSize(AgentDownloadedDescriptor(), state.testMode, state.testModeAddress,
                          baseAddress, updateFileName, informFileName, lookup);
    LogSizeFailure(check);
    return check.ok;
}

} // namespace zelkor
