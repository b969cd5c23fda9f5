#include "util/whole_file.h"

#include <windows.h>

#include "util/win_handles.h"

namespace zelkor {

bool WriteFileWhole(const Text& path, const Text& data) {
    const Text fresh = path + ".new";
    // What a cut write left there is of no use; only a file made new here
    // is moved into place.
    DeleteFileA(fresh.c_str());
    bool written = false;
    {
        const FileHandle file(CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return false;
        DWORD count = 0;
        written = WriteFile(file.Get(), data.data(), DWORD(data.size()), &count, nullptr) &&
                  count == data.size() && FlushFileBuffers(file.Get());
    }
    if (written && MoveFileExA(fresh.c_str(), path.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // The Windows 95 family has no MoveFileEx: there the old file goes
    // first, and a reader that comes between finds no file at all.
    if (written && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
        DeleteFileA(path.c_str());
        if (MoveFileA(fresh.c_str(), path.c_str())) return true;
    }
    DeleteFileA(fresh.c_str());
    return false;
}

} // namespace zelkor
