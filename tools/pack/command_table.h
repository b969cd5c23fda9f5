// zelkor-pack's commands by name: each command's parser and runner, and the
// one road from a command line to an exit status.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "options.h"

namespace zelkor {

// `args` excludes the program name. False with a message for anything it
// does not understand.
bool ParsePackCommandLine(const std::vector<std::string>& args, PackCommandLine* out,
                          std::string* error);

// Runs a whole command line (without the program name); reports go to
// `out`, messages to `err`.
int RunPack(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

} // namespace zelkor
