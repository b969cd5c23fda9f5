// The spanned-media relaunch: the installer started from a disk copies
// itself into the setup folder and starts the copy, so that the disk can be
// taken out. The names and the command line, apart from the platform.
#pragma once

#include <cstdint>

#include "util/run_result.h"
#include "util/text.h"

namespace zelkor {

// The level and volume switches of a relaunch; one copy of each text for
// every file that names them.
inline constexpr char kSpanLevelSwitch[] = "/SpanCdLvl=";
inline constexpr char kSpanFileSwitch[] = "/SpanDiskFName1=";

// "<temp>SPAN_<n>": the copy's own folder, beside the setup folder and
// not in it, so that an engine that installs every file of its folder
// never installs the copy.
Text SpanCopyFolder(const Text& tempFolderWithBackslash, uint32_t random);
// "<folder>\Y_<program file name>".
Text SpanCopyPath(const Text& folder, const Text& programPath);

// The copy's arguments: the own ones, then the level, volume 1 on the
// medium and the original's path, blanks trimmed at both ends.
Text SpanRelaunchArgs(const Text& ownArgs, const Text& programPath);

// Level 1 (Windows layer): copies the program into a folder made new for it
// and starts the copy hidden. With `waitForCopy` (a hidden or unattended
// run, where a deployment tool reads the code) it ends with the copy's
// exit code; otherwise at once, so that the disk can be taken out, with 0.
// The platform's error code when the copy could not be made or started.
RunResult SpanRelaunch(bool waitForCopy);

} // namespace zelkor
