// Whether the stub will be able to start the run entry that a build packs:
// a Windows program for a machine Windows runs, on a command line within
// Windows' limit.
#pragma once

#include <string>
#include <vector>

#include "pack_files.h"

namespace zelkor {

struct RunEntryVerdict {
    // Why the installer would fail to start its engine; empty when it
    // would start.
    std::string problem;
    // Whether --run-anyway may override it (a program the check cannot
    // judge); a command line beyond Windows' own limit never starts.
    bool overridable = true;
};

// `head` is the start of the run entry's file (the first 64 KiB or all of
// it), `storedName` its name with "*" and tail.
RunEntryVerdict JudgeRunEntry(const std::string& storedName, uint64_t size,
                              const std::string& head);

// How many bytes of the file JudgeRunEntry needs.
constexpr size_t kRunEntryHeadSize = 65536;

} // namespace zelkor
