#include "setup/setup_folder.h"

#include <windows.h>

#include "util/file_helpers.h"
#include "util/process_info.h"
#include "util/trace.h"
#include "util/win_handles.h"

namespace zelkor {
namespace {

bool IsLink(const Text& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

SetupFolderClaim Refused(SetupFolderClaim claim, const char* why, const Text& folder) {
    Trace() << CurrentProcessId() << " Setup folder " << why << folder << EndLine;
    return claim;
}

} // namespace

SetupFolderClaim ClaimSetupFolder(const Text& folder) {
    // Process-wide: the lock lives as long as the run; the system closes
    // (and so deletes) it also when the process is killed.
    static FileHandle lock;
    const Text lockPath = folder + ".LCK";
    lock.Reset(CreateFileA(lockPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    // Any other failure (a name we may not write) leaves the run unguarded,
    // as before, rather than refused by whoever planted it.
    if (!lock && GetLastError() == ERROR_SHARING_VIOLATION)
        return Refused(SetupFolderClaim::InUse, "in use by another run: ", folder);
    if (FolderExists(folder)) RemoveDirTree(folder, true);
    ForceDirectories(folder);
    if (IsLink(folder)) return Refused(SetupFolderClaim::Linked, "is a link: ", folder);
    return SetupFolderClaim::Claimed;
}

} // namespace zelkor
