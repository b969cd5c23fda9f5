// Removing the running program after it has exited, through a batch file in
// the temporary folder that deletes the program and then itself.
#pragma once

#include "util/text.h"

namespace zelkor {

// The batch text: each line ends in CR LF; the "RD" line only with folder.
// It tries 60 times, about a second apart (`pingPath`, the system's own
// PING.EXE, waits), then gives up. Every path is quoted, its "%" doubled.
Text SelfRemovalBatchText(const Text& exePath, const Text& exeFolder, const Text& batchPath,
                          const Text& pingPath, bool removeFolder);

// Clears the program's attributes (a copy from a CD is read-only), then
// writes the batch as "_DEL_ME_<n>.BAT", n from the system's random source
// (a name nobody can make ready in a shared temporary folder beforehand),
// and starts it hidden.
void DeleteMySelf(bool removeFolder);

} // namespace zelkor
