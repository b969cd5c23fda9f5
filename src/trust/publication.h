// Signed publications: the publisher's public key that a package carries in
// its lists, and the update descriptor whose final section signs every byte
// before it. The descriptor's signed part ends in a block that names the
// SHA-256 of the installer or inform page, a sequence number that only grows
// and an expiry time:
//
//   ...the descriptor's sections...
//   [Product]
//   Agent=<the agent's file name>
//   Descriptor=<the descriptor's file name>
//   [Publication]
//   SHA256=<64 hexadecimal digits>
//   Sequence=<18 decimal digits>
//   Expires=<18 decimal digits: seconds since 1970-01-01 00:00 UTC>
//   [Signature]
//   RSA-SHA256=<768 hexadecimal digits: RSA-3072, PKCS#1 v1.5, big-endian>
//
// every line ending in CR LF: a tail of fixed size, read from the end, after
// the product it is for (agents that predate the product read past it). The
// builder writes it, the agent and the builder's verify command read it
// with the same code.
#pragma once

#include <cstdint>

#include "util/text.h"

namespace zelkor {

// The publisher's key: item 5 of the update list and of the web list; the
// web list's item 6 pins the SHA-256 of the full installer.
constexpr int kPublisherKeyItem = 5;
constexpr int kWebSetupDigestItem = 6;

constexpr size_t kSha256Size = 32;
constexpr size_t kSignatureSize = 384;
// The platform's public-key blob of an RSA-3072 key: header, exponent,
// modulus (little-endian).
constexpr size_t kKeyBlobSize = 404;

// Pairs of hexadecimal digits of either case; false for an odd count or any
// other character (the publication block takes upper case alone).
bool HexToBytes(const char* hex, size_t length, Text* bytes);
inline bool HexToBytes(const Text& hex, Text* bytes) {
    return HexToBytes(hex.data(), hex.size(), bytes);
}
Text BytesToHex(const Text& bytes);

// The key blob of a key item (808 hexadecimal digits); empty when the item
// is not an RSA-3072 public-key blob.
Text PublisherKeyBlob(const Text& item);

struct SignedDescriptor {
    Text signedPart; // the bytes the signature covers
    Text signature;  // kSignatureSize bytes, big-endian
    Text sha256;     // kSha256Size bytes
    int64_t sequence = 0;
    int64_t expires = 0;
};

// False unless the content ends in a publication block and a signature
// section of exactly the form above, the block starting a line.
bool ParseSignedDescriptor(const Text& content, SignedDescriptor* out);

// The builder's side of the same format.
Text ProductSection(const Text& agentName, const Text& descriptorName);
Text PublicationBlock(const Text& sha256, int64_t sequence, int64_t expires);
Text SignatureSection(const Text& signature);

enum class SignatureCheck { Valid, Invalid, Unavailable };

// RSA PKCS#1 v1.5 with SHA-256 over `data` (`signature`: kSignatureSize
// bytes, big-endian): the platform's cryptography in the stub, OpenSSL in
// the builder.
using SignatureVerifier = SignatureCheck (*)(const Text& keyBlob, const Text& data,
                                             const Text& signature);

enum class PublicationVerdict {
    Accepted,
    BadKey,       // the package's key item is damaged
    Unsigned,     // no signature section, or a cut or damaged one
    BadSignature, // another key, or changed bytes
    NoCrypto,     // the platform cannot verify: refused all the same
    Replayed,     // a sequence below the last accepted one
    Applied,      // the sequence of the publication last acted on
    Expired,
    WrongFile,    // a file without the signed SHA-256
    KeyDropped,   // an installer whose agent would carry no key
    OtherProduct, // signed for another agent or descriptor name
};

struct PublicationCheck {
    PublicationVerdict verdict = PublicationVerdict::Unsigned;
    SignedDescriptor descriptor;
};

// Everything is checked before any key of the descriptor is read: the
// signature, then the product (`product`: the checker's ProductSection,
// names compared as Windows does; empty: not checked), then the sequence
// against the last accepted one, then the expiry against `now` (seconds
// since 1970, UTC).
PublicationCheck CheckPublication(const Text& keyItem, const Text& product, const Text& content,
                                  int64_t lastSequence, int64_t now, SignatureVerifier verify);

// What an agent judges publications by: the key item of its own package
// (empty: built without a key, it takes every publication), its product
// (ProductSection), the sequence it last acted on and the time (seconds
// since 1970, UTC).
struct PublicationAnchor {
    Text keyItem;
    Text product;
    int64_t lastSequence = 0;
    int64_t now = 0;
    SignatureVerifier verify = nullptr;
};

// A descriptor's bytes, checked before any of their keys is read.
PublicationCheck CheckDescriptor(const PublicationAnchor& anchor, const Text& content);
// A file (installer, inform page) that the descriptor `content` publishes:
// the descriptor's check, then the file's SHA-256 (`digest`; empty when the
// platform could not hash it) against the one the descriptor signed.
PublicationCheck CheckPublishedFile(const PublicationAnchor& anchor, const Text& content,
                                    const Text& digest);
// False when an agent that holds a key (`ownKeyItem`) would hand over to
// one whose key item (`nextKeyItem`) is missing or damaged: that agent would
// take any publication. Another valid key is a rotation, and allowed.
bool KeepsTheKey(const Text& ownKeyItem, const Text& nextKeyItem);

// Why a publication is refused, for the log; empty when it is accepted.
Text PublicationRefusal(PublicationVerdict verdict);

} // namespace zelkor
