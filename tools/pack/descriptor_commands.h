// The publishing commands of zelkor-pack: "info" writes the downloaded
// update descriptor of a new publication, "original" the installed one that
// an installer drops beside the agent; inspect shows either as the agent
// reads it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "options.h"

namespace zelkor {

// `args` starts with the command name ("info" or "original").
bool IsDescriptorCommand(const std::vector<std::string>& args);
int RunDescriptorCommand(const std::vector<std::string>& args, const OutputStyle& style,
                         std::FILE* out, std::FILE* err);

// A file named "*.info" or "*.original" (any case).
bool IsDescriptorFileName(const std::string& path);
// "Section/Key: value" lines of every key with the typed value the agent
// reads (defaults included).
std::string DescriptorReport(const std::string& path, const std::string& content);

} // namespace zelkor
