// The platform's cryptography for signed publications: SHA-256 and the RSA
// check through the base CryptoAPI, looked up by name, so the program still
// starts where it is missing. Every check fails closed there: no digest, no
// valid signature. (Wraps Win32, so it includes <windows.h>.)
#pragma once

#include "package/publication.h"
#include "util/text.h"
#include "util/win_handles.h"

namespace zelkor {

SignatureCheck PlatformVerify(const Text& keyBlob, const Text& data, const Text& signature);

// A file held open for reading from its check to its use: nobody can
// write, rename or delete it meanwhile, so what runs is what was checked.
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
