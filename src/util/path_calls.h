// The file system's calls on paths in program text: the wide functions on
// the NT family (a path too long for the plain form in its "\\?\" form),
// the ANSI ones on the 95 family. Handles and flags are Win32's, passed as
// plain numbers so that callers need no Windows header.
#pragma once

#include <cstdint>

#include "util/text.h"

namespace zelkor {

// The path as the wide calls take it: beyond the plain form's limit
// (MAX_PATH, less room for an 8.3 name in a folder) a drive path in its
// "\\?\" form, which reaches 32,767 units and takes every character as it
// stands, so its slashes become backslashes; any other path as it is.
Text LongPathForm(const Text& path);

// CreateFile; INVALID_HANDLE_VALUE on failure.
void* OpenPath(const Text& path, unsigned long access, unsigned long share,
               unsigned long disposition, unsigned long flags, void* security = nullptr);
// INVALID_FILE_ATTRIBUTES when nothing stands there.
unsigned long PathAttributes(const Text& path);
bool SetPathAttributes(const Text& path, unsigned long attributes);
bool DeletePath(const Text& path);
bool RemoveFolderPath(const Text& path);
bool CreateFolderPath(const Text& path, void* security = nullptr);
// MoveFileEx with `flags`, MoveFile with none (the 95 family has only that).
bool MovePath(const Text& from, const Text& to, unsigned long flags = 0);
bool CopyPath(const Text& from, const Text& to, bool failIfExists);
bool SetCurrentFolder(const Text& path);
// The absolute form of a path; the path itself when it has none.
Text FullPath(const Text& path);

// The short (8.3) form of an existing file or folder; empty where the
// volume gives none.
Text ShortPath(const Text& path);

// Whether every character of the text has a form in the system's ANSI code
// page (always on the 95 family, whose texts are in it).
bool HasAnsiForm(const Text& text);
// The path as a program that reads only ANSI texts receives it: itself
// where it has an ANSI form, else its short (8.3) form; empty where the
// volume gives none that has one.
Text PathForAnsiProgram(const Text& path);

// A wide or ANSI call that fills a buffer of `room` characters with a text
// and returns its length (room or more: it did not fit); `argument` is a
// path given to it, in the form the call reads.
using TextCall = unsigned long (*)(const char* argument, void* buffer, unsigned long room);
// The call's text as a program text; empty when it failed or did not fit.
Text TextFromCall(TextCall call, const Text& argument = Text());
// The null-terminated text a wide or ANSI call left in a buffer.
Text TextFromBuffer(const Text& buffer);

// The entries of a folder that match a mask, one at a time.
class FolderListing {
  public:
    explicit FolderListing(const Text& mask);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;
    // An entry is there to read.
    explicit operator bool() const;
    bool Next();
    Text Name() const;
    unsigned long Attributes() const;
    int64_t Size() const;
    // The entry's WIN32_FIND_DATA, whose fields before the name are the
    // same in both forms.
    const void* Data() const { return data_; }

  private:
    void* handle_;
    alignas(8) unsigned char data_[592];
};

} // namespace zelkor
