// Taking the setup folder for this run. Its name comes from the program's
// time stamp alone, so copies of one installer started from different
// paths share it, and anyone can plant a link at that predictable name.
#pragma once

#include "util/text.h"

namespace zelkor {

enum class SetupFolderClaim {
    Claimed, // emptied (or made) and held for this process
    InUse,   // another running stub holds it: nothing may be touched
    Linked,  // a link stands at the name and could not be removed
};

// Windows layer. Holds "<folder>.LCK" open, unshared and removed once
// closed, for the rest of the process; then empties (never through a link)
// and creates the folder.
SetupFolderClaim ClaimSetupFolder(const Text& folder);

} // namespace zelkor
