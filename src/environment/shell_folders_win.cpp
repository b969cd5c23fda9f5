/*
 * Resolves Windows folder paths for the shared folder logic. Each shell entry point is looked up
 * by name at every call, in the wide or narrow form that UsesWideCalls chooses, and a failed
 * lookup or a failed call yields empty text. PlatformShell passes these calls to ProfileGuessDir
 * and ShellFolderPath through the ShellQueries interface, together with the folder check, the
 * Windows folder and the registered owner, so those functions work on queries rather than on the
 * system directly.
 */
#include "environment/shell_folders.h"

#include <windows.h>

#include "util/file_helpers.h"
#include "util/ini_registry.h"
#include "util/path_calls.h"
#include "util/path_text.h"
#include "util/platform_folders.h"
#include "util/system_library.h"
#include "util/system_text.h"

namespace zelkor {
namespace {

// A count of characters; the buffers below multiply it by sizeof(wchar_t), so the wide form of
// either call has room for its path.
constexpr DWORD kPathBufferSize = 1025;

using SpecialFolderPathA = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);
using FolderPathA = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPSTR);

class PlatformShell final : public ShellQueries {
  public:
    // Sets the inherited lead-byte test to the system's before any query runs.
    PlatformShell() { isLeadByte = IsSystemLeadByte; }
    Text ShFolderPath(int folderId) override { return GetShFolderPath(folderId); }
    Text SpecialFolderPath(int folderId) override { return GetSpecialFolderPath(folderId); }
    bool FolderExists(const Text& path) override { return zelkor::FolderExists(path); }
    Text WindowsFolder() override { return WindowsDir(false); }
    Text RegisteredOwner() override { return GetRegisteredOwner(); }
};

} // namespace

Text GetSpecialFolderPath(int folderId) {
    const auto entry = reinterpret_cast<SpecialFolderPathA>(GetProcFromLibrary(
        "shell32.dll", UsesWideCalls() ? "SHGetSpecialFolderPathW" : "SHGetSpecialFolderPathA"));
    Text buffer(kPathBufferSize * sizeof(wchar_t), '\0');
    // The pointer type says LPSTR, but the buffer is sized for wide characters, so either form
    // fits; a missing entry or a FALSE return gives empty text.
    if (!entry || !entry(nullptr, &buffer[0], folderId, FALSE)) return Text();
    return TextFromBuffer(buffer);
}

Text GetShFolderPath(int folderId) {
    const auto entry = reinterpret_cast<FolderPathA>(GetProcFromLibrary(
        "SHFolder.dll", UsesWideCalls() ? "SHGetFolderPathW" : "SHGetFolderPathA"));
    Text buffer(kPathBufferSize * sizeof(wchar_t), '\0');
    // The call returns an HRESULT, and only 0 (S_OK) counts as success; S_FALSE or an error gives
    // empty text.
    if (!entry || entry(nullptr, folderId, nullptr, 0, &buffer[0]) != 0) return Text();
    return TextFromBuffer(buffer);
}

Text GetWindowsDir(bool trailing) {
    return WindowsDir(trailing);
}

Text GetProfileGuessDir(bool trailing) {
    PlatformShell shell;
    return ProfileGuessDir(trailing, shell);
}

Text GetShellFolderDir(ShellFolder folder, bool trailing) {
    PlatformShell shell;
    return ShellFolderPath(folder, trailing, shell);
}

} // namespace zelkor
