#include "util/platform_folders.h"

#include <windows.h>

#include "util/path_text.h"
#include "util/process_info.h"

namespace zelkor {
namespace {

constexpr UINT kFolderBufferSize = 256;

// Up to the first NUL; empty when the call failed or the buffer was short.
Text FolderFromBuffer(const char* buffer, UINT length, bool trailing) {
    if (length == 0 || length >= kFolderBufferSize) return Text();
    const Text folder(buffer);
    return folder.empty() ? folder : SetTrailingBackslash(folder, trailing);
}

} // namespace

Text ProgramDir(bool trailing) {
    const Text path = ProgramPath();
    const size_t slash = path.rfind('\\');
    if (slash == Text::npos) return Text();
    return SetTrailingBackslash(path.substr(0, slash + 1), trailing);
}

Text WindowsDir(bool trailing) {
    char buffer[kFolderBufferSize] = {};
    return FolderFromBuffer(buffer, GetWindowsDirectoryA(buffer, kFolderBufferSize), trailing);
}

Text SystemDir(bool trailing) {
    char buffer[kFolderBufferSize] = {};
    return FolderFromBuffer(buffer, GetSystemDirectoryA(buffer, kFolderBufferSize), trailing);
}

Text TempDir(bool trailing) {
    char buffer[kFolderBufferSize] = {};
    return FolderFromBuffer(buffer, GetTempPathA(kFolderBufferSize, buffer), trailing);
}

} // namespace zelkor
