/*
 * Binds nine CryptoAPI entries by name from an ADVAPI32 that is already loaded, so nothing links
 * against them. A Sha256Hash owns one provider and one hash: Add feeds bytes and Digest reads the
 * 32-byte result. PlatformVerify hashes the signed data in such an object, then imports the key
 * into that object's provider and verifies the signature against its hash.
 */
#include "trust/platform_crypto.h"

#include <cstring>

namespace zelkor {
namespace {

// The headers name SHA-256 only for later Windows versions than we build for.
constexpr ALG_ID kSha256 = ALG_CLASS_HASH | ALG_TYPE_ANY | 12;

// One after another, in the order of Sha256Hash::Entry.
const char kEntryNames[] = "CryptAcquireContextA\0CryptReleaseContext\0CryptCreateHash\0"
                           "CryptHashData\0CryptGetHashParam\0CryptDestroyHash\0"
                           "CryptImportKey\0CryptVerifySignatureA\0CryptDestroyKey";

} // namespace

Sha256Hash::Sha256Hash() {
    const HMODULE library = GetModuleHandleA("ADVAPI32.DLL");
    const char* name = kEntryNames;
    // name steps past each terminating NUL to the next name; the first entry that cannot be found
    // stops the walk, which leaves provider_ and hash_ zero so that Add and Digest fail.
    for (int i = 0; i < kEntryCount; ++i, name += std::strlen(name) + 1) {
        entries_[i] = library ? GetProcAddress(library, name) : nullptr;
        if (!entries_[i]) return;
    }
    // A failed acquire leaves no hash; a failed create keeps provider_ for the destructor to
    // release.
    if (!Call<decltype(&CryptAcquireContextA)>(kAcquire)(&provider_, nullptr, nullptr, PROV_RSA_AES,
                                                         CRYPT_VERIFYCONTEXT))
        provider_ = 0;
    else if (!Call<decltype(&CryptCreateHash)>(kCreateHash)(provider_, kSha256, 0, 0, &hash_))
        hash_ = 0;
}

Sha256Hash::~Sha256Hash() {
    if (hash_) Call<decltype(&CryptDestroyHash)>(kDestroyHash)(hash_);
    if (provider_) Call<decltype(&CryptReleaseContext)>(kRelease)(provider_, 0);
}

bool Sha256Hash::Add(const char* data, DWORD length) {
    return hash_ && Call<decltype(&CryptHashData)>(kHashData)(
                        hash_, reinterpret_cast<const BYTE*>(data), length, 0);
}

Text Sha256Hash::Digest() {
    BYTE digest[kSha256Size];
    DWORD length = sizeof digest;
    if (!hash_ ||
        !Call<decltype(&CryptGetHashParam)>(kGetHashParam)(hash_, HP_HASHVAL, digest, &length, 0) ||
        length != sizeof digest)
        return Text();
    return Text(reinterpret_cast<const char*>(digest), sizeof digest);
}

SignatureCheck PlatformVerify(const Text& keyBlob, const Text& data, const Text& signature) {
    Sha256Hash hash;
    // Add fails only when no hash could be made or fed, which is reported as unavailable; a key
    // the platform rejects below counts as invalid instead.
    if (!hash.Add(data.data(), DWORD(data.size()))) return SignatureCheck::Unavailable;
    HCRYPTKEY key = 0;
    if (!hash.Call<decltype(&CryptImportKey)>(Sha256Hash::kImportKey)(
            hash.provider_, reinterpret_cast<const BYTE*>(keyBlob.data()), DWORD(keyBlob.size()), 0,
            0, &key))
        return SignatureCheck::Invalid;
    // The platform takes the signature's bytes in the opposite order.
    BYTE reversed[kSignatureSize];
    // Reads exactly kSignatureSize bytes; ParseSignedDescriptor only yields signatures of that
    // size.
    for (size_t i = 0; i < kSignatureSize; ++i)
        reversed[i] = BYTE(signature[kSignatureSize - 1 - i]);
    const BOOL valid = hash.Call<decltype(&CryptVerifySignatureA)>(Sha256Hash::kVerifySignature)(
        hash.hash_, reversed, kSignatureSize, key, nullptr, 0);
    hash.Call<decltype(&CryptDestroyKey)>(Sha256Hash::kDestroyKey)(key);
    return valid ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

} // namespace zelkor
