// The publisher's keys and signatures on the builder's side: OpenSSL's
// libcrypto in the Linux builder. The Windows builder is made without it
// (Debian has no OpenSSL for MinGW) and says so for every call.
#pragma once

#include <string>

#include "trust/publication.h"

namespace zelkor {

// False in a builder without a crypto library.
bool SigningAvailable();

// A new RSA-3072 key into two new files (neither may exist): the private
// key as PKCS#8 PEM readable by its owner only, the public key as PEM.
bool WriteNewKeyPair(const std::string& privatePath, const std::string& publicPath,
                     std::string* error);

// The key item that a package carries (trust/publication.h), from a
// private or public RSA-3072 key in PEM; an encrypted private key is
// opened with `passphrase`.
bool KeyItemFromPem(const std::string& pem, std::string* item, std::string* error,
                    const std::string& passphrase = std::string());

// RSA PKCS#1 v1.5 with SHA-256; the signature big-endian.
bool SignWithPem(const std::string& privatePem, const std::string& data, std::string* signature,
                 std::string* error, const std::string& passphrase = std::string());

// A key held in a PKCS#11 token is named by its URI ("pkcs11:token=...;
// object=...", RFC 7512, with "?module-path=LIBRARY" for a token that p11-kit
// does not know); its PIN takes the place of a passphrase.
inline bool IsTokenKeyName(const std::string& name) {
    return name.compare(0, 7, "pkcs11:") == 0;
}
bool KeyItemFromToken(const std::string& uri, const std::string& pin, std::string* item,
                      std::string* error);
bool SignWithToken(const std::string& uri, const std::string& pin, const std::string& data,
                   std::string* signature, std::string* error);

std::string Sha256Of(const std::string& data);

// Whether the bytes, all of them, are a private key in DER (PKCS#8,
// encrypted or not, or a traditional RSA, EC or DSA key).
bool IsDerPrivateKey(const std::string& bytes);

SignatureCheck OpenSslVerify(const Text& keyBlob, const Text& data, const Text& signature);

} // namespace zelkor
