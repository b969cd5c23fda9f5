/*
 * Implements the signing interface with OpenSSL 3: it generates RSA-3072 key pairs as PEM files,
 * turns a PEM or token key into a hex key item, signs data with RSA PKCS#1 v1.5 over SHA-256, and
 * verifies a signature against a key blob. PEM keys go through ReadKey, and token keys through
 * TokenKey and IsSigningKey; both end in KeyItemOf or SignWith. The key blob is a fixed head, then
 * a little-endian exponent, then a little-endian modulus. OpenSSL's per-thread error queue is
 * shared state: Fail reports and clears it, and paths that expect failed parses clear it
 * themselves so stale errors never reach a later message.
 */
#include "signing.h"

#include "token_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace zelkor {
namespace {

// The only key size ReadKey and IsSigningKey accept, and the size WriteNewKeyPair generates.
constexpr int kKeyBits = 3072;
// The blob starts with this many bytes copied from kHead; KeyFromBlob skips them without checking
// them.
constexpr size_t kBlobHeadSize = 16;
// Width of the little-endian exponent field. KeyItemOf refuses an exponent that needs more bytes;
// 65537 needs three and is padded to four.
constexpr size_t kExponentSize = 4;

// One deleter overloaded for each OpenSSL type, so Owned<T> calls the matching *_free when it
// leaves scope, on every early return.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
    void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); }
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
template <typename T> using Owned = std::unique_ptr<T, Free>;

// Sets *error to the message plus OpenSSL's text for the oldest queued error, empties the queue,
// and always returns false, so callers can write `return Fail(...)` or end a || chain with it.
bool Fail(std::string* error, const std::string& message) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    *error = message;
    if (code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        *error += std::string(" (") + text + ")";
    }
    return false;
}

// The passphrase given, never a prompt on the terminal.
int GivenPassphrase(char* buffer, int size, int, void* given) {
    const std::string& passphrase = *static_cast<const std::string*>(given);
    // Returning 0 makes OpenSSL's decryption fail instead of prompting, so an empty passphrase, or
    // one longer than OpenSSL's buffer, reads as a wrong one.
    if (passphrase.empty() || passphrase.size() > size_t(size)) return 0;
    std::memcpy(buffer, passphrase.data(), passphrase.size());
    return int(passphrase.size());
}

std::string MemoryText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // A BIO with nothing written gives an empty string, which Pem then treats as a failure.
    return size > 0 ? std::string(data, size_t(size)) : std::string();
}

// A private key, or failing that a public one; only RSA-3072.
Owned<EVP_PKEY> ReadKey(const std::string& pem, bool* isPrivate, std::string* error,
                        const std::string& passphrase) {
    std::string given = passphrase;
    Owned<BIO> bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    // The private-key read comes first, so a private PEM is never taken as a public one;
    // *isPrivate records which read succeeded.
    Owned<EVP_PKEY> key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, GivenPassphrase, &given)
                            : nullptr);
    *isPrivate = key != nullptr;
    if (!key) {
        // A fresh BIO starts again at the beginning of the text, which the private-key read has
        // already read through.
        bio.reset(BIO_new_mem_buf(pem.data(), int(pem.size())));
        key.reset(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, GivenPassphrase, &given) : nullptr);
    }
    // Both attempts may have queued errors. They are cleared, so the messages below carry no
    // OpenSSL detail from the parses.
    ERR_clear_error();
    // Any occurrence of the word in the text selects the passphrase messages; an empty passphrase
    // selects the message that asks for one.
    const bool encrypted = pem.find("ENCRYPTED") != std::string::npos;
    if (!key && encrypted) {
        Fail(error, passphrase.empty()
                        ? "an encrypted key: give its passphrase with --sign-key-pass "
                          "file:PATH or env:VAR"
                        : "the passphrase does not open this key");
    } else if (!key) {
        Fail(error, "not a PEM key (zelkor-pack keygen writes one)");
    } else if (!EVP_PKEY_is_a(key.get(), "RSA") || EVP_PKEY_get_bits(key.get()) != kKeyBits) {
        Fail(error, "not an RSA-3072 key (zelkor-pack keygen writes one)");
        // A key of the wrong kind or size is dropped, so callers see only nullptr and the error.
        key.reset();
    }
    return key;
}

bool Pem(EVP_PKEY* key, bool privatePart, std::string* pem) {
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    if (!bio) return false;
    // The private part is written without a cipher; only the 0600 mode WriteNewKeyPair gives the
    // file protects it.
    const int written = privatePart ? PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0,
                                                               nullptr, nullptr)
                                    : PEM_write_bio_PUBKEY(bio.get(), key);
    *pem = MemoryText(bio.get());
    return written == 1 && !pem->empty();
}

// The reverse of KeyItemOf's layout. The exponent and modulus are read little-endian and built
// into a public-only RSA key. A blob of any other size gives nullptr, which OpenSslVerify reports
// as Invalid.
Owned<EVP_PKEY> KeyFromBlob(const std::string& blob) {
    if (blob.size() != kKeyBlobSize) return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(blob.data());
    Owned<BIGNUM> e(BN_lebin2bn(bytes + kBlobHeadSize, int(kExponentSize), nullptr));
    Owned<BIGNUM> n(BN_lebin2bn(bytes + kBlobHeadSize + kExponentSize,
                                int(kKeyBlobSize - kBlobHeadSize - kExponentSize), nullptr));
    Owned<OSSL_PARAM_BLD> build(OSSL_PARAM_BLD_new());
    if (!e || !n || !build ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()))
        return nullptr;
    Owned<OSSL_PARAM> params(OSSL_PARAM_BLD_to_param(build.get()));
    Owned<EVP_PKEY_CTX> context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        return nullptr;
    return Owned<EVP_PKEY>(key);
}

// Created new, never over an existing key, with its mode from the start.
bool WriteNewFile(const std::string& path, const std::string& bytes, mode_t mode,
                  std::string* error) {
    // O_EXCL makes the open fail when anything already exists at the path. The mode applies from
    // creation (less the umask), so the key is never briefly readable by others.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (file < 0) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = write(file, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    const bool closed = close(file) == 0;
    if (written && closed) return true;
    *error = "cannot write " + path;
    // The partial file is removed so it is not left behind and a later O_EXCL create can succeed.
    unlink(path.c_str());
    return false;
}

// Applies ReadKey's type and size rule to token keys; it returns true, or Fail's false with the
// message set.
bool IsSigningKey(EVP_PKEY* key, std::string* error) {
    return (EVP_PKEY_is_a(key, "RSA") && EVP_PKEY_get_bits(key) == kKeyBits) ||
           Fail(error, "not an RSA-3072 key (zelkor-pack keygen writes one)");
}

// The key item of an RSA key (trust/publication.h).
bool KeyItemOf(EVP_PKEY* key, std::string* item, std::string* error) {
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    // A parameter that cannot be read leaves its pointer null; the check further down turns that
    // into the error.
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n);
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e);
    const Owned<BIGNUM> modulus(n), exponent(e);
    // The blob starts zero-filled, and BN_bn2lebinpad pads each field with zeros to its full
    // width, so a short modulus or exponent still fills its place.
    std::string blob(kKeyBlobSize, '\0');
    static const unsigned char kHead[kBlobHeadSize] = {
        0x06, 0x02, 0x00, 0x00, 0x00, 0xA4, 0x00, 0x00, 'R', 'S', 'A', '1', 0x00, 0x0C, 0x00, 0x00};
    blob.replace(0, kBlobHeadSize, reinterpret_cast<const char*>(kHead), kBlobHeadSize);
    auto* bytes = reinterpret_cast<unsigned char*>(&blob[0]);
    if (!modulus || !exponent || BN_num_bytes(exponent.get()) > int(kExponentSize) ||
        BN_bn2lebinpad(exponent.get(), bytes + kBlobHeadSize, int(kExponentSize)) < 0 ||
        BN_bn2lebinpad(modulus.get(), bytes + kBlobHeadSize + kExponentSize,
                       int(kKeyBlobSize - kBlobHeadSize - kExponentSize)) < 0)
        return Fail(error, "cannot read the key's modulus and exponent");
    *item = BytesToHex(blob);
    // The hex item is accepted only when PublisherKeyBlob gives a non-empty result for it.
    return !PublisherKeyBlob(*item).empty() || Fail(error, "the key does not fit a key item");
}

// RSA PKCS#1 v1.5 with SHA-256, by whatever holds the key.
bool SignWith(EVP_PKEY* key, const std::string& data, std::string* signature, std::string* error) {
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    size_t size = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // The first EVP_DigestSign call passes no buffer and only asks for the signature's size.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &size, bytes, data.size()) != 1)
        return Fail(error, "cannot sign");
    std::string out(size, '\0');
    // A signature of any length other than kSignatureSize is refused even when OpenSSL succeeds.
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(&out[0]), &size, bytes,
                       data.size()) != 1 ||
        size != kSignatureSize)
        return Fail(error, "cannot sign");
    *signature = out;
    return true;
}

} // namespace

bool SigningAvailable() {
    return true;
}

bool WriteNewKeyPair(const std::string& privatePath, const std::string& publicPath,
                     std::string* error) {
    // One call generates the RSA-3072 pair; both PEM texts are made before any file is created.
    Owned<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(kKeyBits)));
    std::string privatePem;
    std::string publicPem;
    if (!key || !Pem(key.get(), true, &privatePem) || !Pem(key.get(), false, &publicPem))
        return Fail(error, "cannot make an RSA-3072 key");
    // The private file is created first, readable only by its owner, then the public one, readable
    // by all; neither may already exist.
    return WriteNewFile(privatePath, privatePem, 0600, error) &&
           WriteNewFile(publicPath, publicPem, 0644, error);
}

bool KeyItemFromPem(const std::string& pem, std::string* item, std::string* error,
                    const std::string& passphrase) {
    // A private PEM and a public PEM of the same key give the same key item.
    bool isPrivate = false;
    const Owned<EVP_PKEY> key = ReadKey(pem, &isPrivate, error, passphrase);
    return key && KeyItemOf(key.get(), item, error);
}

bool KeyItemFromToken(const std::string& uri, const std::string& pin, std::string* item,
                      std::string* error) {
    // The public key needs no PIN; a token that keeps only the private
    // object (with its public parts) is asked for that.
    TokenKey publicKey, privateKey;
    std::string ignored;
    // The public object is tried first, without a PIN, and its error is discarded. Only when that
    // fails is the private object loaded, and that error is the one reported.
    EVP_PKEY* key = publicKey.Open(uri, pin, false, &ignored) ? publicKey.Key()
                    : privateKey.Open(uri, pin, true, error)  ? privateKey.Key()
                                                              : nullptr;
    return key && IsSigningKey(key, error) && KeyItemOf(key, item, error);
}

bool SignWithPem(const std::string& privatePem, const std::string& data, std::string* signature,
                 std::string* error, const std::string& passphrase) {
    bool isPrivate = false;
    const Owned<EVP_PKEY> key = ReadKey(privatePem, &isPrivate, error, passphrase);
    if (!key) return false;
    // ReadKey accepts a public key, but signing refuses one here.
    if (!isPrivate) return Fail(error, "signing needs the private key, not the public one");
    return SignWith(key.get(), data, signature, error);
}

bool SignWithToken(const std::string& uri, const std::string& pin, const std::string& data,
                   std::string* signature, std::string* error) {
    TokenKey key;
    return key.Open(uri, pin, true, error) && IsSigningKey(key.Key(), error) &&
           SignWith(key.Key(), data, signature, error);
}

std::string Sha256Of(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // An empty string means the digest failed; otherwise the result holds the 32 raw bytes.
    if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        return std::string();
    return std::string(reinterpret_cast<const char*>(digest), size);
}

// True only when the whole input is exactly one DER private key, either plain or encrypted PKCS#8
// (X509_SIG). Trailing bytes after the key make it false.
bool IsDerPrivateKey(const std::string& bytes) {
    // Every DER key is a SEQUENCE; anything else is not worth a parse.
    if (bytes.size() < 2 || bytes[0] != 0x30) return false;
    const auto* start = reinterpret_cast<const unsigned char*>(bytes.data());
    const long size = long(bytes.size());
    const unsigned char* at = start;
    // `at` advances past what was parsed, so comparing it with the end detects trailing bytes.
    EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &at, size);
    bool whole = key && at == start + size;
    EVP_PKEY_free(key);
    if (!whole) {
        at = start;
        X509_SIG* encrypted = d2i_X509_SIG(nullptr, &at, size);
        whole = encrypted && at == start + size;
        X509_SIG_free(encrypted);
    }
    ERR_clear_error();
    return whole;
}

// Every failure gives Invalid, never Unavailable: a bad blob, a missing context or a signature
// that does not match.
SignatureCheck OpenSslVerify(const Text& keyBlob, const Text& data, const Text& signature) {
    const Owned<EVP_PKEY> key = KeyFromBlob(keyBlob);
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    const bool valid =
        key && context &&
        EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                         signature.size(), reinterpret_cast<const unsigned char*>(data.data()),
                         data.size()) == 1;
    ERR_clear_error();
    return valid ? SignatureCheck::Valid : SignatureCheck::Invalid;
}

} // namespace zelkor
