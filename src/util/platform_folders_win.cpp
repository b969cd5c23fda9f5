/*
 * Finds the platform's folders, the program's own, Windows, system and temporary, through
 * TextFromCall, so each works with either call form and gives the empty text on failure. Every
 * non-empty result has its closing backslash set or removed according to `trailing`.
 */
#include "util/platform_folders.h"

#include <windows.h>

#include "util/path_calls.h"
#include "util/path_text.h"
#include "util/process_info.h"
#include "util/system_text.h"

namespace zelkor {
namespace {

// The empty text is kept as it is, so a failed call never becomes a lone backslash.
Text FolderText(const Text& folder, bool trailing) {
    return folder.empty() ? folder : SetTrailingBackslash(folder, trailing);
}

} // namespace

Text ProgramDir(bool trailing) {
    const Text path = ProgramPath();
    // "C:\app\x.exe" is cut to "C:\app\", which becomes "C:\app" when `trailing` is false.
    const size_t slash = path.find_last_of("\\");
    // A path with no backslash gives no folder.
    if (slash == Text::npos) return Text();
    return SetTrailingBackslash(path.substr(0, slash + 1), trailing);
}

Text WindowsDir(bool trailing) {
    return FolderText(TextFromCall([](const char*, void* buffer, unsigned long room) {
                          return DWORD(PickCall(GetWindowsDirectoryA, GetWindowsDirectoryW)(
                              static_cast<char*>(buffer), room));
                      }),
                      trailing);
}

Text SystemDir(bool trailing) {
    return FolderText(TextFromCall([](const char*, void* buffer, unsigned long room) {
                          return DWORD(PickCall(GetSystemDirectoryA, GetSystemDirectoryW)(
                              static_cast<char*>(buffer), room));
                      }),
                      trailing);
}

Text TempDir(bool trailing) {
    // GetTempPath takes the room before the buffer, the other way round from the two calls above.
    return FolderText(TextFromCall([](const char*, void* buffer, unsigned long room) {
                          return PickCall(GetTempPathA, GetTempPathW)(room,
                                                                      static_cast<char*>(buffer));
                      }),
                      trailing);
}

} // namespace zelkor
