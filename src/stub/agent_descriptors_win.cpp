/*
 * Places both of the agent's descriptors in the program's folder, each under a file name taken
 * from the agent state.
 */
#include "stub/agent_descriptors.h"

#include "stub/process_state.h"
#include "util/platform_folders.h"

namespace zelkor {

Text InstalledDescriptorPath() {
    return ProgramDir(true) + Agent().installedDescriptorName;
}

Text DownloadedDescriptorPath() {
    return ProgramDir(true) + Agent().downloadedDescriptorName;
}

AgentInstalledDescriptor::AgentInstalledDescriptor()
    : InstalledUpdateDescriptor(InstalledDescriptorPath()) {}

// Only the downloaded descriptor is built with the agent's overrides.
AgentDownloadedDescriptor::AgentDownloadedDescriptor()
    : DownloadedUpdateDescriptor(DownloadedDescriptorPath(), Agent().overrides) {}

} // namespace zelkor
