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

// A descriptor made in memory, to be written (signed first, maybe) once.
struct MadeDescriptor {
    std::string outPath;
    std::string content;
    // The files it was made from, which --out may not replace.
    std::vector<CommandInput> inputs;
};
// Parses `args` and makes the descriptor: kDescriptorMade, or the exit
// status of a refusal (told on `err`) or of the help (printed on `out`).
constexpr int kDescriptorMade = -1;
int MakeDescriptor(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
                   MadeDescriptor* made);

// A file named "*.info" or "*.original" (any case).
bool IsDescriptorFileName(const std::string& path);
// "Section/Key: value" lines of every key with the typed value the agent
// reads (defaults included).
std::string DescriptorReport(const std::string& path, const std::string& content);

} // namespace zelkor
