// The web branch of the installer run: the full installer found beside the
// web installer or downloaded, checked, and run like any installer.
#pragma once

#include "util/run_result.h"
#include "util/run_ui.h"
#include "util/text.h"

namespace zelkor {

RunResult RunWebInstaller(RunUi& ui, const Text& agentName);
void WriteWebAgentCopy(const Text& agentName);
RunResult WebInstall(RunUi& ui, const Text& folder, const Text& baseLocation, const Text& fileName);

} // namespace zelkor
