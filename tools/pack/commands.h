// The commands that make and read installers: build, inspect, token and
// token-file, from their parsed options to an exit status.
#pragma once

#include <string>
#include <vector>

#include "console.h"
#include "options.h"

namespace zelkor {

int RunBuildCommand(const PackCommandLine& line, Console& console);
int RunInspectCommand(const PackCommandLine& line, Console& console);
int RunTokenCommand(const PackCommandLine& line, Console& console);
int RunTokenFileCommand(const PackCommandLine& line, Console& console);

// Reads the files that the options name and builds the installer bytes:
// volume 1 first, then any further volumes.
bool BuildVolumesFromOptions(const BuildOptions& options, std::vector<std::string>* volumes,
                             std::string* error);

} // namespace zelkor
