/*
 * Binds the agent's publication checks to its own packaged descriptor. Every check is anchored on
 * that descriptor's publisher key and product section, the sequence last recorded as installed,
 * the current UTC time and the platform verifier. Every refusal passes through one logging step,
 * which can also raise an error box for a file.
 */
#include "stub/agent_publication.h"

#include "net/memory_download.h"
#include "package/file_info.h"
#include "stub/agent_boxes.h"
#include "stub/agent_descriptors.h"
#include "stub/log_text.h"
#include "stub/process_state.h"
#include "trust/platform_crypto.h"
#include "update/agent_clock.h"
#include "update/agent_state.h"
#include "util/file_helpers.h"

namespace zelkor {
namespace {

PublicationAnchor AgentAnchor() {
    const TGFileInfo& own = OwnDescriptor();
    // The anchor is built anew for each check, so a sequence recorded by the last install counts
    // at once.
    return PublicationAnchor{
        own.GetPublisherKey(), ProductSection(own.GetAgentExeName(), own.GetInfoFileName()),
        AgentInstalledDescriptor().PublicationSequence(), UtcNow(), PlatformVerify};
}

PublicationVerdict Logged(PublicationVerdict verdict, bool forFile) {
    if (verdict == PublicationVerdict::Accepted) return verdict;
    const Text reason = PublicationRefusal(verdict);
    LogLine("%", reason);
    // A refused descriptor is only logged; a refused file also shows a box, and only in
    // interactive mode.
    if (forFile && Agent().interactiveMode == InteractiveMode::On) AgentErrorBox(reason, true);
    return verdict;
}

} // namespace

PublicationVerdict CheckDownloadedDescriptor(const Text& content) {
    return Logged(CheckDescriptor(AgentAnchor(), content).verdict, false);
}

PublicationVerdict CheckDownloadedFile(const Text& digest, int64_t& sequence) {
    const PublicationCheck check = CheckPublishedFile(
        AgentAnchor(), ReadFileText(DownloadedDescriptorPath(), kMaxMemoryDownload, 0), digest);
    sequence = check.descriptor.sequence;
    return Logged(check.verdict, true);
}

bool UpdateKeepsTheKey(const Text& installer) {
    return KeepsTheKey(OwnDescriptor().GetPublisherKey(),
                       TGFileInfo(installer).GetPublisherKey()) ||
           Logged(PublicationVerdict::KeyDropped, true) == PublicationVerdict::Accepted;
}

} // namespace zelkor
