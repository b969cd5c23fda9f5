// The publishing commands of zelkor-pack: "info" writes the downloaded
// update descriptor of a new publication, "original" the installed one that
// an installer drops beside the agent; inspect shows either as the agent
// reads it.
#pragma once

#include <string>
#include <vector>

#include "console.h"
#include "options.h"

namespace zelkor {

// info or original (out->command says which): the descriptor's options,
// and info's signing options.
bool ParseDescriptorCommand(const std::vector<std::string>& args, PackCommandLine* out,
                            std::string* error);
// Writes the descriptor; a signed info is signed first and written once.
int RunDescriptorCommand(const PackCommandLine& line, Console& console);

// A descriptor made in memory, to be written (signed first, maybe) once.
struct MadeDescriptor {
    std::string outPath;
    std::string content;
    // The files it was made from, which --out may not replace.
    std::vector<CommandInput> inputs;
};
// Makes the descriptor: kDescriptorMade, or the exit status of a refusal
// with its reason in `error`.
constexpr int kDescriptorMade = -1;
int MakeDescriptor(const DescriptorOptions& options, bool info, MadeDescriptor* made,
                   std::string* error);

// A file named "*.info" or "*.original" (any case).
bool IsDescriptorFileName(const std::string& path);
// "Section/Key: value" lines of every key with the typed value the agent
// reads (defaults included).
std::string DescriptorReport(const std::string& path, const std::string& content);

} // namespace zelkor
