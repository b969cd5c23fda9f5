#include "setup/setup_folder.h"

#include <windows.h>

#include "setup/file_helpers.h"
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
    if (FolderExists(folder)) RemoveDirTree(folder, true);
    ForceDirectories(folder);
    if (IsLink(folder)) return Refused(SetupFolderClaim::Linked, "is a link: ", folder);
    return SetupFolderClaim::Claimed;
}

} // namespace zelkor
