/*
 * Carries out each file-system call on a program text through whichever of the ANSI or wide Win32
 * functions PickCall chooses. SystemPath turns a path into the argument that call reads, using the
 * long form on the wide side, and CallOnPath adds the choice for calls that take one path.
 * TextFromCall runs a text-returning call into a buffer that has room for either character width
 * and converts what it gets. FolderListing keeps one WIN32_FIND_DATA buffer that the A or W find
 * calls fill, and reads the fields the two forms share straight from it.
 */
#include "util/path_calls.h"

#include <windows.h>

#include "util/system_text.h"

namespace zelkor {
namespace {

// Room for the texts the calls return: the plain form's limit several times.
constexpr DWORD kPathRoom = 4 * MAX_PATH;

// A path as the call PickCall chose reads it.
class SystemPath {
  public:
    // On the wide side pointer_ addresses the UTF-16 units that wide_ owns; on the ANSI side it
    // addresses the caller's `path`, which must outlive this object.
    explicit SystemPath(const Text& path)
        : wide_(UsesWideCalls() ? LongPathForm(path) : Text()),
          pointer_(UsesWideCalls() ? reinterpret_cast<const char*>(wide_.Units()) : path.c_str()) {}
    // A copy would keep pointer_ aimed at the source's wide_.
    SystemPath(const SystemPath&) = delete;
    SystemPath& operator=(const SystemPath&) = delete;
    // The wide call receives this char pointer even though it addresses UTF-16 units.
    operator const char*() const { return pointer_; }

  private:
    WideText wide_;
    const char* pointer_;
};

// The calls that take one path and answer with a number.
using OnePathCall = DWORD(WINAPI*)(const char*);

// `system` lives until the call returns, which keeps its pointer valid throughout.
DWORD CallOnPath(const Text& path, OnePathCall ansi, OnePathCall wide) {
    const SystemPath system(path);
    return PickCall(ansi, wide)(system);
}

// The A and W forms differ in their parameter types, so both are cast to one pointer type that a
// single parameter can take.
template <typename Call> OnePathCall AsOnePathCall(Call call) {
    return reinterpret_cast<OnePathCall>(reinterpret_cast<void*>(call));
}

} // namespace

void* OpenPath(const Text& path, unsigned long access, unsigned long share,
               unsigned long disposition, unsigned long flags, void* security) {
    const SystemPath system(path);
    // CreateFile takes security before disposition, unlike OpenPath, and a null template handle.
    return PickCall(CreateFileA, CreateFileW)(system, access, share,
                                              static_cast<SECURITY_ATTRIBUTES*>(security),
                                              disposition, flags, nullptr);
}

unsigned long PathAttributes(const Text& path) {
    return CallOnPath(path, AsOnePathCall(GetFileAttributesA), AsOnePathCall(GetFileAttributesW));
}

bool SetPathAttributes(const Text& path, unsigned long attributes) {
    const SystemPath system(path);
    return PickCall(SetFileAttributesA, SetFileAttributesW)(system, attributes) != FALSE;
}

bool DeletePath(const Text& path) {
    return CallOnPath(path, AsOnePathCall(DeleteFileA), AsOnePathCall(DeleteFileW)) != FALSE;
}

bool RemoveFolderPath(const Text& path) {
    return CallOnPath(path, AsOnePathCall(RemoveDirectoryA), AsOnePathCall(RemoveDirectoryW)) !=
           FALSE;
}

bool SetCurrentFolder(const Text& path) {
    return CallOnPath(path, AsOnePathCall(SetCurrentDirectoryA),
                      AsOnePathCall(SetCurrentDirectoryW)) != FALSE;
}

bool CreateFolderPath(const Text& path, void* security) {
    const SystemPath system(path);
    return PickCall(CreateDirectoryA,
                    CreateDirectoryW)(system, static_cast<SECURITY_ATTRIBUTES*>(security)) != FALSE;
}

bool MovePath(const Text& from, const Text& to, unsigned long flags) {
    const SystemPath source(from);
    const SystemPath target(to);
    // With no flags, MoveFile is called rather than MoveFileEx.
    if (flags == 0) return PickCall(MoveFileA, MoveFileW)(source, target) != FALSE;
    return PickCall(MoveFileExA, MoveFileExW)(source, target, flags) != FALSE;
}

bool CopyPath(const Text& from, const Text& to, bool failIfExists) {
    const SystemPath source(from);
    const SystemPath target(to);
    return PickCall(CopyFileA, CopyFileW)(source, target, failIfExists) != FALSE;
}

Text TextFromCall(TextCall call, const Text& argument) {
    const SystemPath system(argument);
    // The buffer is sized in bytes to hold kPathRoom wide characters, while `room` counts
    // characters, so either form fits.
    Text buffer(kPathRoom * sizeof(wchar_t), '\0');
    const DWORD length = call(system, &buffer[0], kPathRoom);
    // 0 means the call failed; a length of kPathRoom (1040) or more means the text did not fit.
    if (length == 0 || length >= kPathRoom) return Text();
    // A wide length counts UTF-16 units, and TextFromWide converts exactly that many.
    if (UsesWideCalls())
        return TextFromWide(reinterpret_cast<const wchar_t*>(buffer.data()), int(length));
    // The ANSI length leaves out the terminator, so resizing cuts it off along with the unused
    // room.
    buffer.resize(length);
    return buffer;
}

Text TextFromBuffer(const Text& buffer) {
    // c_str stops the ANSI text at its first null; TextFromWide is given no length, so it reads up
    // to the terminator.
    if (UsesWideCalls()) return TextFromWide(reinterpret_cast<const wchar_t*>(buffer.c_str()));
    return buffer.c_str();
}

Text FullPath(const Text& path) {
    const Text full = TextFromCall(
        [](const char* argument, void* buffer, unsigned long room) {
            return PickCall(GetFullPathNameA,
                            GetFullPathNameW)(argument, room, static_cast<char*>(buffer), nullptr);
        },
        path);
    // If the call fails or the text does not fit, the path is returned unchanged.
    return full.empty() ? path : full;
}

bool HasAnsiForm(const Text& text) {
    if (!UsesWideCalls()) return true;
    const WideText wide(text);
    // A text longer than kPathRoom bytes in ANSI makes the conversion fail, so it counts as having
    // no ANSI form.
    char ansi[kPathRoom];
    BOOL usedDefault = FALSE;
    // No best fit: "É" taken for "E" would name another file.
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, ansi,
                                           int(sizeof ansi), nullptr, &usedDefault);
    // usedDefault is set as soon as any character had to be replaced by the code page's default.
    return length > 0 && !usedDefault;
}

Text ShortPath(const Text& path) {
    return TextFromCall(
        [](const char* argument, void* buffer, unsigned long room) {
            return PickCall(GetShortPathNameA, GetShortPathNameW)(argument,
                                                                  static_cast<char*>(buffer), room);
        },
        path);
}

Text PathForAnsiProgram(const Text& path) {
    if (HasAnsiForm(path)) return path;
    const Text shortForm = ShortPath(path);
    // The short form is checked as well, and the empty text results when there is none or it fails
    // the check.
    return !shortForm.empty() && HasAnsiForm(shortForm) ? shortForm : Text();
}

// data_ holds whichever of the two structures the chosen find call fills.
static_assert(sizeof(WIN32_FIND_DATAW) <= 592 && sizeof(WIN32_FIND_DATAA) <= 592,
              "a listing holds either form");

FolderListing::FolderListing(const Text& mask) {
    const SystemPath system(mask);
    // The A-typed pointer only fixes the cast; the wide call fills a WIN32_FIND_DATAW there.
    handle_ = PickCall(FindFirstFileA, FindFirstFileW)(system,
                                                       reinterpret_cast<WIN32_FIND_DATAA*>(data_));
}

// Only a handle that FindFirstFile returned is closed.
FolderListing::~FolderListing() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
}

FolderListing::operator bool() const {
    return handle_ != INVALID_HANDLE_VALUE;
}

bool FolderListing::Next() {
    return PickCall(FindNextFileA,
                    FindNextFileW)(handle_, reinterpret_cast<WIN32_FIND_DATAA*>(data_)) != FALSE;
}

Text FolderListing::Name() const {
    if (UsesWideCalls())
        return TextFromWide(reinterpret_cast<const WIN32_FIND_DATAW*>(data_)->cFileName);
    return reinterpret_cast<const WIN32_FIND_DATAA*>(data_)->cFileName;
}

unsigned long FolderListing::Attributes() const {
    // dwFileAttributes has the same offset in both forms, so the A view serves either one.
    return reinterpret_cast<const WIN32_FIND_DATAA*>(data_)->dwFileAttributes;
}

int64_t FolderListing::Size() const {
    const auto* found = reinterpret_cast<const WIN32_FIND_DATAA*>(data_);
    // Joins the two 32-bit halves: a high of 1 and a low of 5 give 4294967301.
    return int64_t((uint64_t(found->nFileSizeHigh) << 32) | found->nFileSizeLow);
}

} // namespace zelkor
