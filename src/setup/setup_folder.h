// Taking the setup folder for this run. Its name comes from the program's
// time stamp alone: anyone can plant a link at that predictable name.
#pragma once

#include "util/text.h"

namespace zelkor {

enum class SetupFolderClaim {
    Claimed, // emptied (or made) and held for this process
    Linked,  // a link stands at the name and could not be removed
};

// The process exit code of a run that could not claim its folder.
unsigned long SetupFolderRefusalCode(SetupFolderClaim claim);

// Windows layer. Empties (never through a link) and creates the folder.
SetupFolderClaim ClaimSetupFolder(const Text& folder);

} // namespace zelkor
