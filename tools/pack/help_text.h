// What zelkor-pack --help and COMMAND --help print (the manual page is
// written from it), and --version.
#pragma once

#include <string>

#include "options.h"

namespace zelkor {

// One command's help; PackCommand::Help: every command.
std::string HelpText(PackCommand topic);
// "zelkor-pack 0.1.0".
std::string PackVersionText();

} // namespace zelkor
