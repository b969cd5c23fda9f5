// The Windows builder: Debian has no OpenSSL for MinGW, so this builder
// cannot make keys, sign or verify; the Linux builder does.
#include "signing.h"

namespace zelkor {
namespace {

bool Unavailable(std::string* error) {
    *error = "this zelkor-pack was built without a crypto library: keys, signing and "
             "verifying need the Linux zelkor-pack";
    return false;
}

} // namespace

bool SigningAvailable() {
    return false;
}

bool WriteNewKeyPair(const std::string&, const std::string&, std::string* error) {
    return Unavailable(error);
}

bool KeyItemFromPem(const std::string&, std::string*, std::string* error, const std::string&) {
    return Unavailable(error);
}

bool SignWithPem(const std::string&, const std::string&, std::string*, std::string* error,
                 const std::string&) {
    return Unavailable(error);
}

bool KeyItemFromToken(const std::string&, const std::string&, std::string*, std::string* error) {
    return Unavailable(error);
}

bool SignWithToken(const std::string&, const std::string&, const std::string&, std::string*,
                   std::string* error) {
    return Unavailable(error);
}

std::string Sha256Of(const std::string&) {
    return std::string();
}

// Without a crypto library only the PEM armour tells a key.
bool IsDerPrivateKey(const std::string&) {
    return false;
}

SignatureCheck OpenSslVerify(const Text&, const Text&, const Text&) {
    return SignatureCheck::Unavailable;
}

} // namespace zelkor
