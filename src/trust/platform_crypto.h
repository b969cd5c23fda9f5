// The platform's cryptography for signed publications: SHA-256 and the RSA
// check through the base CryptoAPI, looked up by name, so the program still
// starts where it is missing. Every check fails closed there: no digest, no
// valid signature. (Wraps Win32, so it includes <windows.h>.)
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include "trust/publication.h"
#include "util/text.h"

namespace zelkor {

SignatureCheck PlatformVerify(const Text& keyBlob, const Text& data, const Text& signature);

// One SHA-256 hash in a verifying context of the AES provider (the one with
// SHA-256); no hash where any entry is missing.
class Sha256Hash {
  public:
    Sha256Hash();
    ~Sha256Hash();
    Sha256Hash(const Sha256Hash&) = delete;
    Sha256Hash& operator=(const Sha256Hash&) = delete;

    bool Add(const char* data, DWORD length);
    // Empty when the platform could not hash.
    Text Digest();

  private:
    friend SignatureCheck PlatformVerify(const Text&, const Text&, const Text&);
    enum Entry {
        kAcquire,
        kRelease,
        kCreateHash,
        kHashData,
        kGetHashParam,
        kDestroyHash,
        kImportKey,
        kVerifySignature,
        kDestroyKey,
        kEntryCount
    };
    template <typename F> F Call(Entry entry) const {
        return reinterpret_cast<F>(reinterpret_cast<void*>(entries_[entry]));
    }
    FARPROC entries_[kEntryCount] = {};
    HCRYPTPROV provider_ = 0;
    HCRYPTHASH hash_ = 0;
};

} // namespace zelkor
