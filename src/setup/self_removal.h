// Removing the running program after it has exited, through a batch file in
// the temporary folder that deletes the program and then itself.
#pragma once

#include "util/text.h"

namespace zelkor {

constexpr const char* kSelfRemovalBatchName = "_DEL_ME_.BAT";

// The batch text: each line ends in CR LF; the "RD" line only with folder.
// It tries 60 times, about a second apart, then gives up.
Text SelfRemovalBatchText(const Text& exePath, const Text& exeFolder, const Text& batchPath,
                          bool removeFolder);

// Clears the program's attributes (a copy from a CD is read-only), then
// starts the batch hidden.
void DeleteMySelf(bool removeFolder);

} // namespace zelkor
