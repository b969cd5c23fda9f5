// A file held open for reading from its check to its use: nobody can write,
// rename or delete it meanwhile, so what runs or shows is what was checked.
// (Holds a Win32 handle, so it includes <windows.h>.)
#pragma once

#include "util/text.h"
#include "util/win_handles.h"

namespace zelkor {

class HeldFile {
  public:
    explicit HeldFile(const Text& path);
    bool IsOpen() const { return file_.Valid(); }
    // Lets the file go, so that it can be deleted.
    void Close() { file_.Reset(); }
    // SHA-256 of the whole file; empty when it cannot be read or hashed.
    Text Sha256();

  private:
    FileHandle file_;
};

} // namespace zelkor
