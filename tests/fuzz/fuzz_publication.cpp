// Signed descriptors and key items as the agent reads them from a download
// and from its own package: the signature section, the publication block,
// the key blob and the checks made before any key of a descriptor is read.
#include "fuzz_check.h"
#include "trust/pin_check.h"
#include "trust/publication.h"

using namespace zelkor;

namespace {

// The verifier's answer, fixed for one pass; it must only ever see a key
// blob and a signature of their sizes.
SignatureCheck answer = SignatureCheck::Valid;
SignatureCheck FixedAnswer(const Text& keyBlob, const Text&, const Text& signature) {
    FUZZ_CHECK(keyBlob.size() == kKeyBlobSize);
    FUZZ_CHECK(signature.size() == kSignatureSize);
    return answer;
}

// A key item the parser takes: the blob's fixed head, then zeros.
Text SomeKeyItem() {
    Text blob(kKeyBlobSize, '\0');
    const unsigned char head[] = {6, 2, 0, 0, 0, 0xA4, 0, 0, 'R', 'S', 'A', '1', 0, 0x0C, 0, 0};
    blob.replace(0, sizeof head, reinterpret_cast<const char*>(head), sizeof head);
    return BytesToHex(blob);
}

Text Product() {
    return ProductSection("Agent.exe", "Editor.info");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz::Bytes(data, size);

    Text bytes;
    const bool hex = HexToBytes(input, &bytes);
    if (hex) {
        FUZZ_CHECK(bytes.size() * 2 == input.size());
        FUZZ_CHECK(UpperCaseAscii(input) == BytesToHex(bytes));
    }
    // A pin is 64 digits and matches the digest they spell, and nothing else.
    FUZZ_CHECK(MatchesPin(input, bytes) == (hex && input.size() == 2 * kSha256Size));
    if (!bytes.empty()) FUZZ_CHECK(!MatchesPin(input, bytes.substr(1)));
    const Text blob = PublisherKeyBlob(input);
    FUZZ_CHECK(blob.empty() || blob.size() == kKeyBlobSize);

    SignedDescriptor d;
    if (ParseSignedDescriptor(input, &d)) {
        // The signature covers exactly the bytes before its section, and
        // the section is all that follows them.
        FUZZ_CHECK(d.sha256.size() == kSha256Size && d.signature.size() == kSignatureSize);
        FUZZ_CHECK(d.sequence >= 0 && d.expires >= 0);
        // One spelling: what is accepted, written again, is the input.
        FUZZ_CHECK(d.signedPart + SignatureSection(d.signature) == input);
        const Text block = PublicationBlock(d.sha256, d.sequence, d.expires);
        FUZZ_CHECK(d.signedPart.size() >= block.size());
        FUZZ_CHECK(d.signedPart.compare(d.signedPart.size() - block.size(), block.size(), block) ==
                   0);
    }
    const Text key = SomeKeyItem();
    for (SignatureCheck fixed :
         {SignatureCheck::Valid, SignatureCheck::Invalid, SignatureCheck::Unavailable}) {
        answer = fixed;
        const PublicationCheck check =
            CheckPublication(key, Product(), input, 5, 1000, FixedAnswer);
        if (check.verdict == PublicationVerdict::Accepted) {
            FUZZ_CHECK(answer == SignatureCheck::Valid);
            FUZZ_CHECK(check.descriptor.sequence > 5 && check.descriptor.expires >= 1000);
            // Only a publication for this product is taken.
            FUZZ_CHECK(PosIgnoreCase(Product(), check.descriptor.signedPart) > 0);
        }
        if (answer != SignatureCheck::Valid)
            FUZZ_CHECK(check.verdict != PublicationVerdict::Accepted);
        // The agent's checks: a file is taken only with the signed digest,
        // and only under a descriptor that is taken itself.
        const PublicationAnchor anchor{key, Product(), 5, 1000, FixedAnswer};
        const PublicationVerdict descriptor = CheckDescriptor(anchor, input).verdict;
        FUZZ_CHECK(descriptor == check.verdict);
        const Text digest = check.descriptor.sha256;
        FUZZ_CHECK(CheckPublishedFile(anchor, input, digest).verdict == descriptor);
        if (descriptor == PublicationVerdict::Accepted) {
            FUZZ_CHECK(CheckPublishedFile(anchor, input, Text()).verdict ==
                       PublicationVerdict::WrongFile);
            // The web installer's pin, in the builder's spelling.
            FUZZ_CHECK(MatchesPin(BytesToHex(digest), digest));
        }
        // A damaged key refuses whatever the descriptor holds.
        FUZZ_CHECK(CheckPublication(input, Text(), input, 0, 0, FixedAnswer).verdict ==
                       PublicationVerdict::BadKey ||
                   !blob.empty());
    }
    return 0;
}
