#include "setup/setup_folder.h"

#include <windows.h>

#include "setup/folder_trust.h"
#include "util/file_helpers.h"
#include "util/path_calls.h"
#include "util/path_text.h"
#include "util/platform_folders.h"
#include "util/private_folder.h"
#include "util/process_info.h"
#include "util/random_numbers.h"
#include "util/trace.h"
#include "util/win_handles.h"

namespace zelkor {
namespace {

SetupFolderClaim Refused(SetupFolderClaim claim, const char* why, const Text& folder) {
    ProcessTrace() << " Setup folder " << why << folder << EndLine;
    return claim;
}

// What stands at the name after the clean-up (a link, a file held open)
// may hold anything, the engine's name included. Only level 2 of spanned
// media, which runs from the setup folder, finds its own program there
// and keeps it. Where nothing could be made at all, the run fails as
// before, on its first file.
bool CannotUse(const Text& folder) {
    const DWORD attributes = PathAttributes(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    const Text prefix = WithTrailingBackslash(folder);
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !SameTextIgnoreCase(prefix, ProgramDir(true)))
        return true;
    FolderListing found(prefix + "*");
    // ".", ".." and the program.
    int entries = 0;
    if (found) {
        do {
            ++entries;
        } while (found.Next());
    }
    return entries != 3;
}

// Whatever stands at the name may be another user's, or a folder with a
// link inside: it is renamed under a name nobody can guess before anything
// is deleted, and emptied only when it is a folder of the user's own that
// nobody else may change (an earlier run's, left by a kill). A folder that
// cannot be renamed (a program running in it) is left as it is.
bool MoveAside(const Text& folder) {
    const Text aside = FillText("%.~%", folder, UIntToText(uint32_t(SystemRandomBits())));
    if (!MovePath(folder, aside)) return false;
    FileHandle pin(OpenPath(aside, READ_CONTROL | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
    if (pin && MayUseFolderNotMadeByRun(ReadFolderSecurity(aside, pin.Get()), CurrentUserSid())) {
        pin.Reset();
        RemoveDirTree(aside, true);
    } else {
        ProcessTrace() << " Left aside, not ours to empty: " << aside << EndLine;
    }
    return true;
}

// Process-wide: the alternative folder, open without delete sharing, so
// that it can be neither renamed nor replaced while the run uses it.
FileHandle& AltFolderHandle() {
    // Never destroyed: the stub ends with ExitProcess, which runs no destructor.
    static FileHandle& handle = *new FileHandle();
    return handle;
}

// Process-wide: the lock lives as long as the run, never destroyed (the
// stub ends with ExitProcess); the system closes (and so deletes) it also
// when the process is killed.
FileHandle& SetupFolderLock() {
    static FileHandle& lock = *new FileHandle();
    return lock;
}

} // namespace

SetupFolderClaim ClaimSetupFolder(const Text& folder) {
    // The engine inherits the lock, so that the folder stays claimed while
    // the engine works, the stub gone or not.
    FileHandle& lock = SetupFolderLock();
    const Text lockPath = folder + ".LCK";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    lock.Reset(OpenPath(lockPath, GENERIC_WRITE, 0, OPEN_ALWAYS,
                        FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, &inherited));
    // Any other failure (a name we may not write) leaves the run unguarded,
    // as before, rather than refused by whoever planted it.
    if (!lock && GetLastError() == ERROR_SHARING_VIOLATION)
        return Refused(SetupFolderClaim::InUse, "in use by another run: ", folder);
    const DWORD standing = PathAttributes(folder);
    if (standing != INVALID_FILE_ATTRIBUTES) {
        // Level 2 of spanned media runs from it: emptied but for its program.
        if (SameTextIgnoreCase(WithTrailingBackslash(folder), ProgramDir(true)))
            RemoveDirTree(folder, true);
        // A link goes as a link, or stays and is refused below: Wine moves
        // what a link points to, not the link.
        else if (standing & FILE_ATTRIBUTE_REPARSE_POINT)
            RemoveFolderPath(folder);
        else if (!MoveAside(folder))
            return Refused(SetupFolderClaim::Unusable, "could not be moved aside: ", folder);
    }
    if (!CreatePrivateFolder(folder) && CannotUse(folder))
        return Refused(SetupFolderClaim::Unusable, "could not be made new: ", folder);
    return SetupFolderClaim::Claimed;
}

void ReleaseSetupFolder() {
    SetupFolderLock().Reset();
}

Text MakeAltTempFolder(const Text& root) {
    const Text folder = FillText("%_%", root, UIntToText(uint32_t(SystemRandomBits())));
    if (!CreatePrivateFolder(folder)) return Text();
    AltFolderHandle().Reset(OpenPath(folder, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
    return folder;
}

void RemoveAltTempFolder(const Text& folder) {
    FileHandle& handle = AltFolderHandle();
    BY_HANDLE_FILE_INFORMATION information;
    // Emptied only while the handle pins the folder and shows that it is
    // the one this run made, not a link put in its place.
    if (GetFileInformationByHandle(handle.Get(), &information) &&
        !(information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        RemoveDirTree(folder, true);
    handle.Reset();
    // Only an empty folder, or a link as a link, goes.
    RemoveFolderPath(folder);
}

} // namespace zelkor
