// Taking the setup folder for this run, and the alternative temporary
// folder on a roomier drive. The setup folder's name comes from the
// program's time stamp alone, so copies of one installer started from
// different paths share it, and anyone can make that name ready beforehand.
#pragma once

#include "util/text.h"

namespace zelkor {

enum class SetupFolderClaim {
    Claimed,  // made new for this process (level 2 of spanned media: holding
              // only the running program)
    InUse,    // another running stub holds it: nothing may be touched
    Unusable, // something stands at the name that this run cannot clear
};

// Windows layer. Holds "<folder>.LCK" open, unshared and removed once
// closed, for the rest of the process; then empties (never through a link)
// and makes the folder new, for the user, SYSTEM and the administrators.
SetupFolderClaim ClaimSetupFolder(const Text& folder);
// Lets the claim go (the lock file closes and so goes): for a process that
// lives on after its run, as the resident agent does after an update.
void ReleaseSetupFolder();

// "<root>_<n>", n from the system's random source, made new like the setup
// folder and held open until RemoveAltTempFolder, so that nothing can take
// its place meanwhile; empty when none could be made.
Text MakeAltTempFolder(const Text& root);
// Empties and removes it; a folder that has become a link is not emptied.
void RemoveAltTempFolder(const Text& folder);

} // namespace zelkor
