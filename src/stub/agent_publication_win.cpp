#include "stub/agent_publication.h"

#include <windows.h>

#include "net/memory_download.h"
#include "package/file_info.h"
#include "package/platform_crypto.h"
#include "stub/agent_boxes.h"
#include "stub/agent_descriptors.h"
#include "stub/log_text.h"
#include "stub/process_state.h"
#include "update/agent_state.h"
#include "util/file_helpers.h"

namespace zelkor {
namespace {

PublicationVerdict Refused(PublicationVerdict verdict, bool forFile) {
    const Text reason = PublicationRefusal(verdict);
    LogLine("%", reason);
    if (forFile && Agent().interactiveMode == InteractiveMode::On) AgentErrorBox(reason, true);
    return verdict;
}

} // namespace

PublicationVerdict CheckAgentPublication(const Text* content, const Text* digest,
                                         int64_t* sequence) {
    const TGFileInfo& own = OwnDescriptor();
    const Text key = own.GetPublisherKey();
    if (key.empty()) return PublicationVerdict::Accepted;
    // Seconds since 1970-01-01 UTC: expiry does not follow the local clock.
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const int64_t utc =
        int64_t(((uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime) / 10000000) -
        11644473600LL;
    Text stored;
    if (!content) {
        stored = ReadFileText(DownloadedDescriptorPath(), kMaxMemoryDownload, 0);
        content = &stored;
    }
    const PublicationCheck check = CheckPublication(
        key, ProductSection(own.GetAgentExeName(), own.GetInfoFileName()), *content,
        AgentInstalledDescriptor().PublicationSequence(), utc, PlatformVerify);
    PublicationVerdict verdict = check.verdict;
    if (verdict == PublicationVerdict::Accepted && digest && *digest != check.descriptor.sha256)
        verdict = PublicationVerdict::WrongFile;
    *sequence = check.descriptor.sequence;
    return verdict == PublicationVerdict::Accepted ? verdict : Refused(verdict, digest);
}

bool UpdateKeepsTheKey(const Text& installer) {
    return OwnDescriptor().GetPublisherKey().empty() ||
           !PublisherKeyBlob(TGFileInfo(installer).GetPublisherKey()).empty() ||
           Refused(PublicationVerdict::KeyDropped, true) == PublicationVerdict::Accepted;
}

} // namespace zelkor
