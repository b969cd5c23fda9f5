// The files a build packs: found from --add arguments, named as the stub
// will write them, one of them marked as the run entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "code_page.h"

namespace zelkor {

struct PackedFile {
    std::string sourcePath;
    // Relative, with backslashes; the run entry's carries "*" and its tail.
    std::string storedName;
    uint64_t size = 0;
    uint32_t dosDateTime = 0; // modification time, local
};

struct CollectOptions {
    // Names are stored in this code page.
    unsigned codePage = kDefaultCodePage;
    // SOURCE_DATE_EPOCH: later file times are stored as this one, and every
    // time in UTC, so that the package does not depend on when or where it
    // was built.
    bool epochGiven = false;
    int64_t epoch = 0;
};

// Each value is PATH or PATH=NAME: a file is stored under its own name (or
// NAME); a folder adds every file below it, named relative to it (or under
// NAME\). Empty folders add nothing. Names must be ones the stub can write,
// and unique as Windows compares them.
bool CollectFiles(const std::vector<std::string>& adds, std::vector<PackedFile>* files,
                  std::string* error, const CollectOptions& options = CollectOptions());

// `run` is NAME, NAME TAIL or NAME*TAIL: the added file of that name (ASCII
// case and the kind of slash ignored; the longest name wins) gets "*" and
// the tail.
bool MarkRunEntry(const std::string& run, std::vector<PackedFile>* files, std::string* error);

// Why a stored name cannot be used; empty when it can.
std::string StoredNameProblem(const std::string& name);

} // namespace zelkor
