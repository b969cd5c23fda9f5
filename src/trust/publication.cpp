/*
 * Reads and writes the fixed-size tail of an update descriptor, and judges a descriptor against an
 * agent's anchor. kTailLiterals and kTail describe the tail once: ParseSignedDescriptor walks them
 * back from the end of the content to find the four digit fields, while PublicationBlock and
 * SignatureSection cut the same literals at fixed offsets to write it. CheckDescriptor parses,
 * calls the anchor's verifier, then checks product, sequence and expiry; CheckPublication and
 * CheckPublishedFile wrap it.
 */
#include "trust/publication.h"

#include <cstring>

#include "util/numbers.h"

namespace zelkor {
namespace {

constexpr int kNumberDigits = 18; // below 10^18: no overflow

// The tail: each literal (one after another in kTailLiterals) followed by
// a field of so many digits.
const char kTailLiterals[] = "[Publication]\r\nSHA256="
                             "\r\nSequence="
                             "\r\nExpires="
                             "\r\n[Signature]\r\nRSA-SHA256="
                             "\r\n";
struct TailPiece {
    unsigned char length;
    unsigned short digits;
};
// Each piece's length must match its run of kTailLiterals; the last piece is the closing CR LF
// with no digits. With these sizes the tail is 939 bytes: 86 + 29 + 28 + 794 + 2.
constexpr TailPiece kTail[] = {
    {22, 2 * kSha256Size},
    {11, kNumberDigits},
    {10, kNumberDigits},
    {26, 2 * kSignatureSize},
    {2, 0},
};
// Offsets into kTailLiterals: 22 and 33 start the Sequence and Expires literals, and 45 lies two
// past the signature literal's start at 43, skipping the CR LF that still belongs to the signed
// part.
constexpr size_t kSequenceAt = 22, kExpiresAt = 33, kSignatureAt = 45;

constexpr size_t TailSize() {
    size_t size = 0;
    for (const TailPiece& piece : kTail)
        size += piece.length + piece.digits;
    return size;
}
static_assert(sizeof kTailLiterals - 1 == 22 + 11 + 10 + 26 + 2, "a literal's length is wrong");
// "[Signature]\r\nRSA-SHA256=", the signature, "\r\n": all after the signed part.
constexpr size_t kSignatureSectionSize = 24 + 2 * kSignatureSize + 2;

// The blob's fixed start: a version-2 public-key blob of an exchange key,
// "RSA1", 3072 bits.
const char kKeyBlobHead[] = "\x06\x02\x00\x00\x00\xA4\x00\x00RSA1\x00\x0C\x00\x00";

// The block has one spelling: exactly its digits, upper-case hexadecimal, so
// that the agent never stores or reads bytes nobody signed. -1 for any other.
int64_t Decimal(const char* digits) {
    int64_t value = 0;
    for (int i = 0; i < kNumberDigits; ++i) {
        if (digits[i] < '0' || digits[i] > '9') return -1;
        value = value * 10 + (digits[i] - '0');
    }
    return value;
}

bool UpperHexToBytes(const char* hex, size_t length, Text* bytes) {
    // Decodes either case, then requires the text to equal BytesToHex of the result, so only the
    // spelling BytesToHex writes passes.
    return HexToBytes(hex, length, bytes) &&
           std::memcmp(BytesToHex(*bytes).data(), hex, length) == 0;
}

// The product section stands whole right before the publication block.
bool SignedFor(const Text& signedPart, const Text& product) {
    const size_t block = TailSize() - kSignatureSectionSize;
    if (signedPart.size() < block + product.size()) return false;
    // block is 145 bytes, from [Publication] to the CR LF after Expires: for a 60-byte product in
    // a 1000-byte signed part, the product must start at 795, right after a line break or at the
    // start.
    const size_t at = signedPart.size() - block - product.size();
    return (at == 0 || signedPart[at - 1] == '\n') &&
           SameTextIgnoreCase(signedPart.substr(at, product.size()), product);
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

} // namespace

bool HexToBytes(const char* hex, size_t length, Text* bytes) {
    // An odd count fails before any output; a bad digit fails with the bytes half written.
    if (length % 2) return false;
    *bytes = Text(length / 2, '\0');
    for (size_t i = 0; i < length; ++i) {
        const int digit = HexDigitValue(hex[i]);
        if (digit < 0) return false;
        char& byte = (*bytes)[i / 2];
        // Each byte starts at zero and takes two shifts: for A5 it becomes 0x0A, then 0xA5.
        byte = char((byte << 4) | digit);
    }
    return true;
}

Text BytesToHex(const Text& bytes) {
    Text hex;
    for (const char c : bytes) {
        hex += kRadixDigits[(unsigned char)c >> 4];
        hex += kRadixDigits[(unsigned char)c & 15];
    }
    return hex;
}

Text PublisherKeyBlob(const Text& item) {
    Text blob;
    // The size check comes first, so only 808 digits are decoded, and the blob must begin with the
    // fixed header bytes.
    if (item.size() != 2 * kKeyBlobSize || !HexToBytes(item, &blob) ||
        std::memcmp(blob.data(), kKeyBlobHead, sizeof kKeyBlobHead - 1) != 0)
        return Text();
    return blob;
}

bool ParseSignedDescriptor(const Text& content, SignedDescriptor* out) {
    if (content.size() < TailSize()) return false;
    // The tail is read at a fixed distance from the end, so anything may precede it, but it must
    // start a line.
    const char* at = content.data() + content.size() - TailSize();
    if (at != content.data() && at[-1] != '\n') return false;
    const char* fields[4];
    const char** field = fields;
    const char* literal = kTailLiterals;
    // Each literal must match where at points; each digit field's start is recorded, giving
    // SHA-256, sequence, expiry and signature in that order, and their contents are checked only
    // after the walk.
    for (const TailPiece& piece : kTail) {
        if (std::memcmp(at, literal, piece.length) != 0) return false;
        literal += piece.length;
        at += piece.length;
        if (piece.digits) *field++ = at;
        at += piece.digits;
    }
    // The signed part keeps the CR LF after Expires and drops the 794-byte signature section.
    out->signedPart = content.substr(0, content.size() - kSignatureSectionSize);
    out->sequence = Decimal(fields[1]);
    out->expires = Decimal(fields[2]);
    return out->sequence >= 0 && out->expires >= 0 &&
           UpperHexToBytes(fields[0], 2 * kSha256Size, &out->sha256) &&
           UpperHexToBytes(fields[3], 2 * kSignatureSize, &out->signature);
}

Text ProductSection(const Text& agentName, const Text& descriptorName) {
    return FillText("[Product]\r\nAgent=%\r\nDescriptor=%\r\n", agentName, descriptorName);
}

Text PublicationBlock(const Text& sha256, int64_t sequence, int64_t expires) {
    const Text literals(kTailLiterals);
    // Numbers are zero-padded to 18 digits: a sequence of 7 becomes seventeen zeros, then 7.
    return literals.substr(0, kSequenceAt) + BytesToHex(sha256) + literals.substr(kSequenceAt, 11) +
           PadLeft(IntToText(sequence), kNumberDigits, '0') + literals.substr(kExpiresAt, 10) +
           PadLeft(IntToText(expires), kNumberDigits, '0') + "\r\n";
}

Text SignatureSection(const Text& signature) {
    return Text(kTailLiterals).substr(kSignatureAt, 24) + BytesToHex(signature) + "\r\n";
}

PublicationCheck CheckDescriptor(const PublicationAnchor& anchor, const Text& content) {
    PublicationCheck check;
    const Text blob = PublisherKeyBlob(anchor.keyItem);
    PublicationVerdict& verdict = check.verdict;
    const SignedDescriptor& d = check.descriptor;
    // The first failing check decides: with no key item any content is accepted unparsed, leaving
    // a default descriptor; d aliases check.descriptor, which the parse fills before the verifier
    // reads it; an equal sequence is Applied before expiry is looked at, and content expiring
    // exactly at now is still accepted.
    if (anchor.keyItem.empty())
        verdict = PublicationVerdict::Accepted;
    else if (blob.empty())
        verdict = PublicationVerdict::BadKey;
    else if (!ParseSignedDescriptor(content, &check.descriptor))
        verdict = PublicationVerdict::Unsigned;
    else if (const SignatureCheck signature = anchor.verify(blob, d.signedPart, d.signature);
             signature != SignatureCheck::Valid)
        verdict = signature == SignatureCheck::Unavailable ? PublicationVerdict::NoCrypto
                                                           : PublicationVerdict::BadSignature;
    else if (!anchor.product.empty() && !SignedFor(d.signedPart, anchor.product))
        verdict = PublicationVerdict::OtherProduct;
    else if (d.sequence < anchor.lastSequence)
        verdict = PublicationVerdict::Replayed;
    else if (d.sequence == anchor.lastSequence)
        verdict = PublicationVerdict::Applied;
    else if (anchor.now > d.expires)
        verdict = PublicationVerdict::Expired;
    else
        verdict = PublicationVerdict::Accepted;
    return check;
}

PublicationCheck CheckPublication(const Text& keyItem, const Text& product, const Text& content,
                                  int64_t lastSequence, int64_t now, SignatureVerifier verify) {
    // A missing key item is a damaged key here: only an agent reads it as
    // built without a key.
    if (keyItem.empty()) {
        PublicationCheck damaged;
        damaged.verdict = PublicationVerdict::BadKey;
        return damaged;
    }
    return CheckDescriptor(PublicationAnchor{keyItem, product, lastSequence, now, verify}, content);
}

PublicationCheck CheckPublishedFile(const PublicationAnchor& anchor, const Text& content,
                                    const Text& digest) {
    PublicationCheck check = CheckDescriptor(anchor, content);
    // Only a keyed, accepted check compares digests; the parsed sha256 always has 32 bytes, so the
    // empty digest of a failed hash gives WrongFile.
    if (check.verdict == PublicationVerdict::Accepted && !anchor.keyItem.empty() &&
        digest != check.descriptor.sha256)
        check.verdict = PublicationVerdict::WrongFile;
    return check;
}

bool KeepsTheKey(const Text& ownKeyItem, const Text& nextKeyItem) {
    // While a key is held, only a next item that PublisherKeyBlob decodes passes.
    return ownKeyItem.empty() || !PublisherKeyBlob(nextKeyItem).empty();
}

Text PublicationRefusal(PublicationVerdict verdict) {
    // Whole texts: the stub's code is tighter than its constants.
    static const char* const kReasons[] = {
        "Publication refused: damaged key",
        "Publication refused: no signature",
        "Publication refused: bad signature",
        "Publication refused: no cryptography",
        "Publication refused: older than the last one taken",
        "Publication refused: already taken",
        "Publication refused: expired",
        "Publication refused: wrong SHA-256",
        "Publication refused: its agent would carry no key",
        "Publication refused: for another product",
    };
    // kReasons follows PublicationVerdict from BadKey onward, so verdict 1 maps to index 0; a new
    // verdict needs its text at the matching place.
    return verdict == PublicationVerdict::Accepted ? Text() : Text(kReasons[int(verdict) - 1]);
}

} // namespace zelkor
