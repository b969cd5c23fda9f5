// A key held in a PKCS#11 token (a smart card, an HSM, SoftHSM), named by a
// PKCS#11 URI and used through OpenSSL's pkcs11 engine (Debian's
// libengine-pkcs11-openssl): the token signs, the key never leaves it.
#pragma once

#include <openssl/types.h>

#include <string>

namespace zelkor {

class TokenKey {
  public:
    TokenKey() = default;
    ~TokenKey();
    TokenKey(const TokenKey&) = delete;
    TokenKey& operator=(const TokenKey&) = delete;

    // The private key `uri` names (the public one when `privatePart` is
    // false), the token logged in with `pin` when one is given. The URI's
    // "module-path" query attribute names the token's PKCS#11 library;
    // without it the engine's default (p11-kit's proxy) is asked.
    bool Open(const std::string& uri, const std::string& pin, bool privatePart, std::string* error);
    EVP_PKEY* Key() const { return key_; }

  private:
    ENGINE* engine_ = nullptr;
    bool initialised_ = false;
    EVP_PKEY* key_ = nullptr;
};

} // namespace zelkor
