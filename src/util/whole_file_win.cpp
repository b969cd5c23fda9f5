#include "util/whole_file.h"

#include <windows.h>

#include "util/path_calls.h"
#include "util/win_handles.h"

namespace zelkor {

bool WriteFileWhole(const Text& path, const Text& data) {
    const Text fresh = path + ".new";
    // What a cut write left there is of no use; only a file made new here
    // is moved into place.
    DeletePath(fresh);
    bool written = false;
    {
        const FileHandle file(OpenPath(fresh, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL));
        if (!file) return false;
        DWORD count = 0;
        written = WriteFile(file.Get(), data.data(), DWORD(data.size()), &count, nullptr) &&
                  count == data.size() && FlushFileBuffers(file.Get());
    }
    if (written && MovePath(fresh, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // The Windows 95 family has no MoveFileEx: there the old file goes
    // first, and a reader that comes between finds no file at all.
    if (written && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
        DeletePath(path);
        if (MovePath(fresh, path)) return true;
    }
    DeletePath(fresh);
    return false;
}

} // namespace zelkor
