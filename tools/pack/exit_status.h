// What zelkor-pack's exit status tells a script, as its help says.
#pragma once

namespace zelkor {

constexpr int kExitDone = 0;
// The run failed: a file missing, unreadable, damaged or refused, an output
// that cannot be written, a publication that would not be taken.
constexpr int kExitFailure = 1;
// The command line is wrong.
constexpr int kExitUsage = 2;

} // namespace zelkor
