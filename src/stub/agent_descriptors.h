// The agent's own two descriptors: in its folder, under the file names that
// its package's update list gives; the downloaded one with the process's
// transient overrides in force.
#pragma once

#include "update/descriptor_files.h"
#include "util/text.h"

namespace zelkor {

Text InstalledDescriptorPath();
Text DownloadedDescriptorPath();

class AgentInstalledDescriptor final : public InstalledUpdateDescriptor {
  public:
    AgentInstalledDescriptor();
};

class AgentDownloadedDescriptor final : public DownloadedUpdateDescriptor {
  public:
    AgentDownloadedDescriptor();
};

} // namespace zelkor
