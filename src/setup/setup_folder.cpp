/*
 * Maps a folder claim to the exit code: 0 when claimed, kExitAnotherInstall when in use, otherwise
 * kExitSetupFailed.
 */
#include "setup/setup_folder.h"

#include "setup/setup_logic.h"

namespace zelkor {

unsigned long SetupFolderRefusalCode(SetupFolderClaim claim) {
    switch (claim) {
    case SetupFolderClaim::Claimed:
        return 0;
    case SetupFolderClaim::InUse:
        return kExitAnotherInstall;
    case SetupFolderClaim::Linked:
        break;
    }
    return kExitSetupFailed;
}

} // namespace zelkor
