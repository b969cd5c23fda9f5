#include "setup/setup_folder.h"

#include <windows.h>

#include "util/file_helpers.h"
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
    Trace() << CurrentProcessId() << " Setup folder " << why << folder << EndLine;
    return claim;
}

// What stands at the name after the clean-up (a link, a file held open)
// may hold anything, the engine's name included. Only level 2 of spanned
// media, which runs from the setup folder, finds its own program there
// and keeps it. Where nothing could be made at all, the run fails as
// before, on its first file.
bool CannotUse(const Text& folder) {
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    const Text prefix = WithTrailingBackslash(folder);
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        !SameTextIgnoreCase(prefix, ProgramDir(true)))
        return true;
    WIN32_FIND_DATAA found;
    const FindHandle find(FindFirstFileA((prefix + "*").c_str(), &found));
    // ".", ".." and the program.
    int entries = 0;
    if (find) {
        do {
            ++entries;
        } while (FindNextFileA(find.Get(), &found));
    }
    return entries != 3;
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
    FileHandle& lock = SetupFolderLock();
    const Text lockPath = folder + ".LCK";
    lock.Reset(CreateFileA(lockPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    // Any other failure (a name we may not write) leaves the run unguarded,
    // as before, rather than refused by whoever planted it.
    if (!lock && GetLastError() == ERROR_SHARING_VIOLATION)
        return Refused(SetupFolderClaim::InUse, "in use by another run: ", folder);
    if (GetFileAttributesA(folder.c_str()) != INVALID_FILE_ATTRIBUTES) RemoveDirTree(folder, true);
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
    AltFolderHandle().Reset(CreateFileA(
        folder.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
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
    RemoveDirectoryA(folder.c_str());
}

} // namespace zelkor
