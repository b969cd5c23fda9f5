// The builder's temporary files, removed when the process is interrupted
// (SIGINT, SIGTERM, SIGHUP) so that an interrupted build leaves no debris.
#pragma once

#include <string>

namespace zelkor {

// Installs the handlers; the program calls it once, before any command.
void RemoveTemporaryFilesOnInterrupt();

// A file to remove if the process is interrupted before it is forgotten:
// returns a ticket for ForgetTemporaryFile (-1 when none is free, and the
// file then goes unguarded).
int RememberTemporaryFile(const std::string& path);
void ForgetTemporaryFile(int ticket);

} // namespace zelkor
