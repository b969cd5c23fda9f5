// The spanned-media relaunch: the installer started from a disk copies
// itself into the setup folder and starts the copy, so that the disk can be
// taken out. The names and the command line, apart from the platform.
#pragma once

#include "util/run_result.h"
#include "util/text.h"

namespace zelkor {

// "<setup folder>\Y_<program file name>".
Text SpanCopyPath(const Text& setupFolder, const Text& programPath);

// The copy's arguments: the own ones, then the level, volume 1 on the
// medium and the original's path, blanks trimmed at both ends.
Text SpanRelaunchArgs(const Text& ownArgs, const Text& programPath);

// Level 1 (Windows layer): copies the program into the setup folder and
// starts the copy hidden. Exit code 0 when the copy was started, else the
// platform's error code. Level 1 cannot wait for level 2's code: its image
// is mapped from the disk to be taken out.
RunResult SpanRelaunch();

} // namespace zelkor
