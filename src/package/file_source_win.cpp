/*
 * Turns a Win32 file handle into a ByteSource with positioned reads. OpenFileSource gives null for
 * an empty path or a failed open. The file is opened for reading and shared for both reading and
 * writing. Size and ReadAt report failure as 0.
 */
#include "package/byte_source.h"

#include <windows.h>

#include "util/path_calls.h"
#include "util/win_handles.h"

namespace zelkor {
namespace {

class WinFileSource : public ByteSource {
  public:
    explicit WinFileSource(FileHandle file) : file_(static_cast<FileHandle&&>(file)) {}

    uint64_t Size() override {
        // GetFileSizeEx is missing on the Windows 95 family.
        DWORD high = 0;
        const DWORD low = GetFileSize(file_.Get(), &high);
        // INVALID_FILE_SIZE is also a valid low word for a large file, so only a set last error
        // marks a real failure.
        if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
        return (static_cast<uint64_t>(high) << 32) | low;
    }

    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length) override {
        // The 64-bit offset is split into the signed high half and low half that SetFilePointer
        // takes.
        LONG high = static_cast<LONG>(offset >> 32);
        const DWORD low =
            SetFilePointer(file_.Get(), static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
        // As with the size, the sentinel may be a real low word, so GetLastError decides whether
        // the seek failed.
        if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return 0;
        DWORD read = 0;
        if (!ReadFile(file_.Get(), buffer, length, &read, nullptr)) return 0;
        // At end of file this can be less than length; callers compare it against what they asked
        // for.
        return read;
    }

  private:
    FileHandle file_;
};

} // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::string& path) {
    if (path.empty()) return nullptr;
    FileHandle file(OpenPath(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL));
    if (!file) return nullptr;
    return std::unique_ptr<ByteSource>(new WinFileSource(static_cast<FileHandle&&>(file)));
}

} // namespace zelkor
