#include "util/file_helpers.h"

#include <windows.h>
#include <winioctl.h>

#include "util/path_calls.h"
#include "util/path_text.h"
#include "util/system_text.h"
#include "util/system_library.h"
#include "util/trace.h"
#include "util/win_handles.h"

namespace zelkor {
namespace {

constexpr int64_t kOneMiB = 1048576;
// The most one read can fill: a 32-bit process cannot hold more, and a
// failed allocation would end the process.
constexpr int64_t kLargestRead = 0x7FFFFFFF;
constexpr DWORD kShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

using FreeSpaceExCall = BOOL(WINAPI*)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

// Process-wide: whether the platform offers the extended free-space query.
struct ExtendedFreeSpace {
    bool tested = false;
    FreeSpaceExCall call = nullptr;
};

FreeSpaceExCall ExtendedFreeSpaceCall() {
    static ExtendedFreeSpace state;
    if (!state.tested) {
        state.tested = true;
        state.call = reinterpret_cast<FreeSpaceExCall>(GetProcFromLibrary(
            kKernel32Name, UsesWideCalls() ? "GetDiskFreeSpaceExW" : "GetDiskFreeSpaceExA"));
    }
    return state.call;
}

// An existing file is shared and never truncated (other processes may read or
// append to the same log); a new one is created unshared. Creating comes
// first: a name that does not exist is the expensive lookup (Wine scans the
// folder for it), and this way it is looked up once.
FileHandle OpenForWrite(const Text& path, FileWrite how) {
    FileHandle file;
    if (how != FileWrite::AppendExisting)
        file.Reset(OpenPath(path, GENERIC_READ | GENERIC_WRITE, 0,
                            how == FileWrite::Replace ? CREATE_ALWAYS : CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL));
    if (how == FileWrite::AppendExisting ||
        (how == FileWrite::Append && !file && GetLastError() == ERROR_FILE_EXISTS))
        file.Reset(
            OpenPath(path, GENERIC_WRITE, kShareReadWrite, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (file && (how == FileWrite::Append || how == FileWrite::AppendExisting))
        FileSeek64(file.Get(), 0, FILE_END);
    return file;
}

// Returns the number of bytes written; no single call writes more than 1 MiB.
// A call that reports success short of its part (Wine on a full disk) is
// followed by one for the rest, whose failure names the platform's reason.
size_t WriteAll(HANDLE file, const Text& data) {
    const int64_t total = int64_t(data.size());
    const int64_t chunk = total <= kOneMiB ? total : WriteChunkSize(total, 10, kOneMiB);
    int64_t done = 0;
    while (done < total) {
        const int64_t part = total - done < chunk ? total - done : chunk;
        DWORD written = 0;
        const BOOL ok = WriteFile(file, data.data() + done, DWORD(part), &written, nullptr);
        done += written;
        if (!ok) break;
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            break;
        }
    }
    return size_t(done);
}

Text WithoutTrailingSeparators(Text path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

bool IsDotEntry(const Text& name) {
    return name == "." || name == "..";
}

void TraceDevice(const char* step, const Text& device, HANDLE handle) {
    Trace() << step << device << ' ' << uint32_t(uintptr_t(handle)) << EndLine;
}

} // namespace

int64_t FileSeek64(void* handle, int64_t offset, int origin) {
    LONG high = LONG(offset >> 32);
    const DWORD low = SetFilePointer(handle, LONG(uint32_t(offset)), &high, DWORD(origin));
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return -1;
    return int64_t((uint64_t(uint32_t(high)) << 32) | low);
}

// The DOS value holds the local date in its high half and the time in its low.
void SetFileDosDate(void* handle, uint32_t dosDate) {
    FILETIME local;
    FILETIME utc;
    if (DosDateTimeToFileTime(HIWORD(dosDate), LOWORD(dosDate), &local) &&
        LocalFileTimeToFileTime(&local, &utc))
        SetFileTime(handle, nullptr, nullptr, &utc);
}

int64_t GetFileSize64(void* handle) {
    DWORD high = 0;
    const DWORD low = GetFileSize(handle, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
    return int64_t((uint64_t(high) << 32) | low);
}

int64_t FileSizeByName(const Text& path) {
    const FolderListing found(path);
    return found ? found.Size() : 0;
}

Text ReadFileText(const Text& path, int64_t maximumLength, int64_t offset) {
    if (!FileExists(path)) return Text();
    const FileHandle file(
        OpenPath(path, GENERIC_READ, kShareReadWrite, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!file) return Text();
    const int64_t size = GetFileSize64(file.Get());
    int64_t count = size - offset;
    if (maximumLength != 0 && maximumLength < count) count = maximumLength;
    if (offset < 0 || offset >= size || count <= 0 || count > kLargestRead) return Text();
    if (FileSeek64(file.Get(), offset, FILE_BEGIN) != offset) return Text();
    Text result(size_t(count), '\0');
    DWORD read = 0;
    if (!ReadFile(file.Get(), &result[0], DWORD(count), &read, nullptr) || read != count)
        return Text();
    return result;
}

bool WriteFileText(const Text& path, const Text& data, uint32_t dosDate, FileWrite how) {
    const FileHandle file = OpenForWrite(path, how);
    if (!file) return false;
    const bool complete = WriteAll(file.Get(), data) == data.size();
    if (complete && dosDate != 0) SetFileDosDate(file.Get(), dosDate);
    return complete;
}

bool AppendFileText(const Text& path, const Text& text, uint32_t dosDate) {
    const FileHandle file = OpenForWrite(path, FileWrite::Append);
    if (!file) return false;
    DWORD written = 0;
    WriteFile(file.Get(), text.data(), DWORD(text.size()), &written, nullptr);
    if (dosDate != 0) SetFileDosDate(file.Get(), dosDate);
    return written == text.size();
}

double DiskFree(const Text& path) {
    const FreeSpaceExCall extended = ExtendedFreeSpaceCall();
    Text root;
    const bool hasRoot = DiskFreeRoot(path, extended != nullptr, root);
    const SystemText systemRoot(root);
    const char* rootArgument = hasRoot ? static_cast<const char*>(systemRoot) : nullptr;
    if (extended) {
        ULARGE_INTEGER available;
        ULARGE_INTEGER total;
        ULARGE_INTEGER totalFree;
        if (!extended(rootArgument, &available, &total, &totalFree)) return -1;
        return double(available.QuadPart);
    }
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD totalClusters = 0;
    if (!PickCall(GetDiskFreeSpaceA, GetDiskFreeSpaceW)(
            rootArgument, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
        return -1;
    return double(uint32_t(sectorsPerCluster * bytesPerSector)) * double(freeClusters);
}

bool DeleteFiles(const Text& mask, bool clearAttributes) {
    const Text folder = FileFolderPart(mask);
    FolderListing found(mask);
    if (!found) return false;
    bool matched = false;
    do {
        if (found.Attributes() & FILE_ATTRIBUTE_DIRECTORY) continue;
        matched = true;
        const Text name = folder + found.Name();
        if (clearAttributes) SetPathAttributes(name, FILE_ATTRIBUTE_NORMAL);
        DeletePath(name);
    } while (found.Next());
    return matched;
}

bool RemoveDirTree(const Text& folder, bool clearAttributes) {
    if (folder.empty()) return false;
    const bool existed = FolderExists(folder);
    // Held while it is emptied, not shared for deletion: it can be neither
    // renamed nor replaced by a link meanwhile, so the names below it stay
    // those of what was checked here, each subfolder pinned in turn.
    FileHandle pin(OpenPath(folder, FILE_READ_ATTRIBUTES, kShareReadWrite, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
    // A link shows by its handle, or under Wine by its name alone.
    BY_HANDLE_FILE_INFORMATION information;
    DWORD own = PathAttributes(folder);
    if (own != INVALID_FILE_ATTRIBUTES && pin &&
        GetFileInformationByHandle(pin.Get(), &information))
        own |= information.dwFileAttributes;
    // A folder that is itself a link is removed as a link, never emptied
    // through: what it points to belongs elsewhere.
    if (own != INVALID_FILE_ATTRIBUTES && !(own & FILE_ATTRIBUTE_REPARSE_POINT)) {
        Text prefix = WithoutTrailingSeparators(folder);
        prefix += '\\';
        const Text pattern = prefix + "*.*";
        DeleteFiles(pattern, clearAttributes);
        FolderListing found(pattern);
        if (found) {
            do {
                const DWORD attributes = found.Attributes();
                const Text name = found.Name();
                if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
                    (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) ||
                    IsDotEntry(name))
                    continue;
                RemoveDirTree(prefix + name, clearAttributes);
            } while (found.Next());
        }
    }
    pin.Reset();
    // Only an empty folder, or a link as a link, goes.
    RemoveFolderPath(folder);
    return existed && !FolderExists(folder);
}

bool EjectCD(const Text& path) {
    if (path.empty()) return false;
    const char letter = UpperAscii(path[0]);
    if (letter < 'A' || letter > 'Z') return false;
    const char root[] = {letter, ':', '\\', 0};
    if (GetDriveTypeA(root) != DRIVE_CDROM) return false;

    Text device = "\\\\.\\?:";
    device[4] = letter;
    FileHandle drive(CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, kShareReadWrite,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    TraceDevice("EjectCD-2: ", device, drive.Get());
    if (!drive)
        drive.Reset(CreateFileA(device.c_str(), GENERIC_READ, kShareReadWrite, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    TraceDevice("EjectCD-3: ", device, drive.Get());
    if (!drive) return false;
    DWORD returned = 0;
    return DeviceIoControl(drive.Get(), IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0, nullptr, 0,
                           &returned, nullptr) != 0;
}

bool ClearFile(const Text& path) {
    SetPathAttributes(path, FILE_ATTRIBUTE_NORMAL);
    DeletePath(path);
    return !FileExists(path);
}

bool FileExists(const Text& path) {
    const DWORD attributes = PathAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const Text& path) {
    const DWORD attributes = PathAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const Text& folder) {
    const Text path = WithoutTrailingSeparators(folder);
    if (path.empty()) return false;
    if (FolderExists(path)) return true;
    const Text parent = WithoutTrailingSeparators(FileFolderPart(path));
    // A drive ("C:") or the end of a relative path needs no creating.
    if (!parent.empty() && parent.back() != ':') ForceDirectories(parent);
    CreateFolderPath(path);
    return FolderExists(path);
}

uint32_t FileDosDateTime(const Text& path) {
    const FolderListing found(path);
    FILETIME local;
    WORD date = 0;
    WORD time = 0;
    if (!found ||
        !FileTimeToLocalFileTime(
            &static_cast<const WIN32_FIND_DATAA*>(found.Data())->ftLastWriteTime, &local) ||
        !FileTimeToDosDateTime(&local, &date, &time))
        return 0;
    return uint32_t(date) << 16 | time;
}

} // namespace zelkor
