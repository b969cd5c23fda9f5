// Signed publications: the descriptor's signature section, the checks the
// agent makes before it reads any key, and the builder's signing commands.
// The keys are made here, at run time.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "file_io.h"
#include "pack_cli.h"
#include "package/file_info.h"
#include "trust/publication.h"
#include "signing.h"
#include "temp_names.h"
#include "util/lists.h"

namespace zelkor {
namespace {

using fixtures::RunPackCaptured;

// Reads the whole file in binary mode, so CR LF line ends and zero bytes reach the parser
// unchanged.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Binary mode writes the bytes exactly as given. The temporary stream flushes and closes at the
// end of the statement.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Verifier callbacks of the shape CheckPublication takes. AlwaysValid passes every signature, so a
// case reaches the checks that follow the signature; NoCryptography reports that verification is
// unavailable.
SignatureCheck AlwaysValid(const Text&, const Text&, const Text&) {
    return SignatureCheck::Valid;
}
SignatureCheck NoCryptography(const Text&, const Text&, const Text&) {
    return SignatureCheck::Unavailable;
}

// Two publisher keys for the whole suite (RSA-3072 takes a moment to make).
class Publication : public testing::Test {
  protected:
    // Runs once for the whole suite. The keygen command writes a .key and .pub pair for "mine" and
    // "other" under a prefix that includes the process id, so concurrent runs do not share key
    // files.
    static void SetUpTestSuite() {
        dir_ = new std::string(testing::TempDir() + "zelkor_publication_" +
                               std::to_string(getpid()) + "_");
        std::string err;
        for (const char* name : {"mine", "other"})
            ASSERT_EQ(RunPackCaptured({"keygen", "--out", *dir_ + name}, nullptr, &err), 0) << err;
    }
    // Removes the four files keygen wrote, then frees the prefix that SetUpTestSuite allocated.
    static void TearDownTestSuite() {
        for (const char* file : {"mine.key", "mine.pub", "other.key", "other.pub"})
            std::remove((*dir_ + file).c_str());
        delete dir_;
    }
    static std::string Key(const std::string& name) { return *dir_ + name; }
    // Turns the named public key's PEM into the key item form the checks compare and verify with;
    // if the conversion fails, the calling test fails through EXPECT_TRUE.
    static std::string KeyItem(const char* name) {
        std::string item, error;
        EXPECT_TRUE(KeyItemFromPem(ReadFile(Key(name)), &item, &error)) << error;
        return item;
    }

    // Each test gets its own prefix and a Setup2.exe built as an auto-update agent with mine.key.
    // Descriptors publish this installer, and the package checks read its names and key.
    void SetUp() override {
        prefix_ = fixtures::UniqueTempPrefix("publication");
        installer_ = prefix_ + "Setup2.exe";
        std::string err;
        ASSERT_EQ(RunPackCaptured({"build", "--stub", FakeStub(), "--out", installer_,
                                   "--auto-update-prog", "--sign-key", Key("mine.key")},
                                  nullptr, &err),
                  0)
            << err;
    }
    void TearDown() override {
        // The list also covers files a given test never made; std::remove on a missing file only
        // returns an error.
        for (const char* file :
             {"Setup2.exe", "Editor.info", "Other.exe", "stub.exe", "Keyless.exe"})
            std::remove((prefix_ + file).c_str());
    }

    // A PE image is all the builder needs of a stub.
    std::string FakeStub() {
        std::string image(0x200, '\0');
        image[0] = 'M', image[1] = 'Z', image[0x100] = 'P', image[0x101] = 'E';
        WriteFile(prefix_ + "stub.exe", image);
        return prefix_ + "stub.exe";
    }

    // A descriptor written and signed by the builder.
    std::string Signed(const char* key, const std::string& sequence, const std::string& days) {
        // Runs the info command on this test's installer, signing with the named key. The sequence
        // and expiry days pass through as text, so a test can give a negative number of days.
        std::string out, err;
        const std::string info = prefix_ + "Editor.info";
        EXPECT_EQ(RunPackCaptured({"info", "--out", info, "--version", "2", "--base-url",
                                   "http://example.invalid/u", "--installer", installer_,
                                   "--sign-key", Key(std::string(key) + ".key"), "--sequence",
                                   sequence, "--expires-days", days},
                                  &out, &err),
                  0)
            << err;
        return ReadFile(info);
    }

    static std::string* dir_;
    std::string prefix_;
    std::string installer_;
};

// Holds the suite's key prefix between SetUpTestSuite and TearDownTestSuite.
std::string* Publication::dir_ = nullptr;

TEST(PublicationFormat, HexIsStrict) {
    // HexToBytes takes mixed case but nothing else: odd lengths, signs, a 0x prefix, spaces and
    // line ends all fail. BytesToHex writes upper case.
    Text bytes;
    EXPECT_TRUE(HexToBytes("00aBff", &bytes));
    EXPECT_EQ(bytes, std::string("\x00\xAB\xFF", 3));
    for (const char* bad : {"0", "0g", " 00", "00 ", "+1", "0x00", "0\n", "=0", "0\r", "\t1"})
        EXPECT_FALSE(HexToBytes(bad, &bytes)) << bad;
    EXPECT_EQ(BytesToHex(std::string("\x00\xAB\xFF", 3)), "00ABFF");
}

// A key item the parser takes (the blob's fixed head, then zeros) and a
// descriptor for it, made without the builder: a verifier that answers as
// told stands in for the platform.
Text SomeKeyItem() {
    // kKeyBlobSize zero bytes with the head copied over the start. Using sizeof head - 1 drops the
    // literal's closing NUL, and the explicit length keeps the head's embedded zero bytes.
    Text blob(kKeyBlobSize, '\0');
    const char head[] = "\x06\x02\x00\x00\x00\xA4\x00\x00RSA1\x00\x0C\x00\x00";
    blob.replace(0, sizeof head - 1, head, sizeof head - 1);
    return BytesToHex(blob);
}

// A 4 + 28 = 32-byte digest and a kSignatureSize signature. Their first bytes come out as 00ABCDEF
// and 9F00 in hex, which lets the spelling tests find each field.
const Text kDigest = Text("\x00\xAB\xCD\xEF", 4) + Text(28, '\x5A');
const Text kSignature = Text("\x9F\x00", 2) + Text(kSignatureSize - 2, '\xE1');

Text Descriptor(const Text& product, int64_t sequence, int64_t expires) {
    // Lays out a descriptor in the order the checks read: its own keys, an optional product
    // section, the publication block, and the signature section last.
    return "[NewSetup]\r\nVersionNew=2\r\n" + product +
           PublicationBlock(kDigest, sequence, expires) + SignatureSection(kSignature);
}

TEST(PublicationFormat, WhatIsReadIsWhatWasWritten) {
    for (const Text& product : {Text(), ProductSection("Agent.exe", "Editor.info")}) {
        // Zero, a small number and an 18-digit number check that the numbers' full width survives
        // a round trip.
        for (const int64_t number : {int64_t(0), int64_t(7), int64_t(999999999999999999)}) {
            const Text content = Descriptor(product, number, number);
            SignedDescriptor d;
            ASSERT_TRUE(ParseSignedDescriptor(content, &d)) << content;
            EXPECT_EQ(d.sha256, kDigest);
            EXPECT_EQ(d.signature, kSignature);
            EXPECT_EQ(d.sequence, number);
            EXPECT_EQ(d.expires, number);
            // Encoded again, the parts are the input, and the signature
            // covers all before its section.
            EXPECT_EQ(d.signedPart + SignatureSection(d.signature), content);
            const Text block = PublicationBlock(d.sha256, d.sequence, d.expires);
            // The signed part ends with the publication block, so re-encoding the parsed fields
            // must give that same block after the same leading bytes.
            EXPECT_EQ(d.signedPart, content.substr(0, d.signedPart.size() - block.size()) + block);
        }
    }
    // The block alone is a descriptor with no keys of its own.
    SignedDescriptor d;
    // substr(26) drops "[NewSetup]\r\n" (12 bytes) and "VersionNew=2\r\n" (14 bytes), leaving only
    // the publication block and the signature, which must still parse.
    EXPECT_TRUE(ParseSignedDescriptor(Descriptor(Text(), 1, 2).substr(26), &d));
}

TEST(PublicationFormat, EveryOtherSpellingIsRefused) {
    const Text content = Descriptor(ProductSection("Agent.exe", "Editor.info"), 7, 1000);
    // Each offset is the first character after its key, found by adding the key's length: 7 for
    // "SHA256=", 9 for "Sequence=", 8 for "Expires=", 11 for "RSA-SHA256=".
    const size_t sha = content.find("SHA256=") + 7;
    const size_t sequence = content.find("Sequence=") + 9;
    const size_t expires = content.find("Expires=") + 8;
    const size_t signature = content.find("RSA-SHA256=") + 11;
    // These asserts check that the offsets land on the known fields before any edit relies on
    // them.
    ASSERT_EQ(content.substr(sha, 8), "00ABCDEF");
    ASSERT_EQ(content.substr(signature, 4), "9F00");
    // At `at`, `length` bytes give way to `with`.
    const auto edit = [&content](size_t at, size_t length, const Text& with) {
        return content.substr(0, at) + with + content.substr(at + length);
    };
    const auto lower = [&content](size_t at, size_t length) {
        Text s = content;
        for (size_t i = at; i < at + length; ++i)
            s[i] = char(std::tolower((unsigned char)s[i]));
        return s;
    };
    // Every case differs from valid content by one spelling. The edits at sequence + 17 and
    // expires + 14 fall inside 18-digit zero-padded fields, so expires + 14 covers the last four
    // digits, and 1000 there becomes 03E8 in hex.
    const struct {
        const char* name;
        Text content;
    } cases[] = {
        {"digest in lower case", lower(sha, 8)},
        {"digest with a line break", edit(sha + 2, 2, "\r\n")},
        {"digest with a NUL", edit(sha + 2, 1, Text(1, '\0'))},
        {"digest with a '='", edit(sha + 2, 1, "=")},
        {"digest with a space", edit(sha, 1, " ")},
        {"digest one digit short", edit(sha, 1, "")},
        {"digest one pair long", edit(sha, 0, "00")},
        {"sequence with a sign", edit(sequence, 1, "+")},
        {"sequence negative", edit(sequence, 1, "-")},
        {"sequence with a space", edit(sequence, 1, " ")},
        {"sequence with a letter", edit(sequence + 17, 1, "G")},
        {"sequence with a NUL", edit(sequence + 5, 1, Text(1, '\0'))},
        {"sequence one digit short", edit(sequence, 1, "")},
        {"sequence one digit long", edit(sequence, 0, "0")},
        {"expiry in hexadecimal", edit(expires + 14, 4, "03E8")},
        {"expiry with a line break", edit(expires + 16, 1, "\n")},
        {"expiry one digit short", edit(expires, 1, "")},
        {"signature in lower case", lower(signature, 2 * kSignatureSize)},
        {"signature with a line break", edit(signature + 2, 2, "\r\n")},
        {"signature with a break added", edit(signature + 2, 0, "\r\n")},
        {"signature with a NUL", edit(signature + 2, 1, Text(1, '\0'))},
        {"signature with a '='", edit(signature + 2, 1, "=")},
        {"signature one digit short", edit(signature, 1, "")},
        {"signature one pair long", edit(signature, 0, "00")},
        {"a key in lower case", lower(sha - 7, 6)},
        {"a section in lower case", lower(content.find("[Signature]"), 11)},
        {"a space before '='", edit(sequence - 1, 0, " ")},
        {"lines ending in LF", edit(sequence - 11, 2, "\n")},
        {"no line end at the end", content.substr(0, content.size() - 2)},
        {"a line end more at the end", content + "\r\n"},
        {"the block inside a line", edit(content.find("[Publication]"), 0, "x")},
        {"nothing", Text()},
    };
    for (const auto& c : cases) {
        SignedDescriptor d;
        EXPECT_FALSE(ParseSignedDescriptor(c.content, &d)) << c.name;
        // Even with a verifier that passes every signature, content the parser refuses gets the
        // verdict Unsigned.
        EXPECT_EQ(CheckPublication(
                      SomeKeyItem(), Text(), c.content, 0, 0,
                      [](const Text&, const Text&, const Text&) { return SignatureCheck::Valid; })
                      .verdict,
                  PublicationVerdict::Unsigned)
            << c.name;
    }
}

// AnswerAsTold reads this global because the callback carries no state. Each case sets it, and the
// test restores Valid at the end so later tests see the default.
SignatureCheck verifierAnswer = SignatureCheck::Valid;
SignatureCheck AnswerAsTold(const Text&, const Text&, const Text&) {
    return verifierAnswer;
}

TEST(AgentTrust, ADescriptorAndTheFileItPublishes) {
    const Text product = ProductSection("Agent.exe", "Editor.info");
    const Text content = Descriptor(product, 7, 1000);
    // The anchor last acted on sequence 6 and its clock reads 1000. That equals the descriptor's
    // expiry, so sequence 7 is new and not yet expired. Each variant below changes one field.
    const PublicationAnchor anchor{SomeKeyItem(), product, 6, 1000, AnswerAsTold};
    PublicationAnchor keyless = anchor;
    keyless.keyItem.clear();
    PublicationAnchor viewer = anchor;
    viewer.product = ProductSection("Viewer.exe", "Viewer.info");
    PublicationAnchor applied = anchor;
    applied.lastSequence = 7;
    PublicationAnchor later = anchor;
    later.now = 1001;
    const struct {
        const char* name;
        PublicationAnchor anchor;
        Text content;
        Text digest;
        SignatureCheck signature;
        PublicationVerdict descriptor;
        PublicationVerdict file;
    } cases[] = {
        {"signed for this agent", anchor, content, kDigest, SignatureCheck::Valid,
         PublicationVerdict::Accepted, PublicationVerdict::Accepted},
        {"another file", anchor, content, kDigest.substr(1) + '\0', SignatureCheck::Valid,
         PublicationVerdict::Accepted, PublicationVerdict::WrongFile},
        {"a file the platform could not hash", anchor, content, Text(), SignatureCheck::Valid,
         PublicationVerdict::Accepted, PublicationVerdict::WrongFile},
        {"a bad signature", anchor, content, kDigest, SignatureCheck::Invalid,
         PublicationVerdict::BadSignature, PublicationVerdict::BadSignature},
        {"no cryptography", anchor, content, kDigest, SignatureCheck::Unavailable,
         PublicationVerdict::NoCrypto, PublicationVerdict::NoCrypto},
        {"unsigned", anchor, "[NewSetup]\r\nVersionNew=2\r\n", kDigest, SignatureCheck::Valid,
         PublicationVerdict::Unsigned, PublicationVerdict::Unsigned},
        {"another product's", viewer, content, kDigest, SignatureCheck::Valid,
         PublicationVerdict::OtherProduct, PublicationVerdict::OtherProduct},
        {"the one acted on", applied, content, kDigest, SignatureCheck::Valid,
         PublicationVerdict::Applied, PublicationVerdict::Applied},
        {"expired", later, content, kDigest, SignatureCheck::Valid, PublicationVerdict::Expired,
         PublicationVerdict::Expired},
        // An agent built without a key takes all, with no sequence.
        {"an agent without a key", keyless, "anything", Text(), SignatureCheck::Invalid,
         PublicationVerdict::Accepted, PublicationVerdict::Accepted},
    };
    for (const auto& c : cases) {
        verifierAnswer = c.signature;
        EXPECT_EQ(CheckDescriptor(c.anchor, c.content).verdict, c.descriptor) << c.name;
        const PublicationCheck file = CheckPublishedFile(c.anchor, c.content, c.digest);
        EXPECT_EQ(file.verdict, c.file) << c.name;
        if (file.verdict == PublicationVerdict::Accepted) {
            // An accepted file check carries the parsed descriptor. For the keyless agent it
            // reports sequence 0 rather than the descriptor's 7.
            EXPECT_EQ(file.descriptor.sequence, c.anchor.keyItem.empty() ? 0 : 7) << c.name;
        }
    }
    verifierAnswer = SignatureCheck::Valid;
}

TEST(AgentTrust, AnAgentWithAKeyHandsOverOnlyToOneWithAKey) {
    const Text mine = SomeKeyItem();
    Text rotated = mine;
    // The last hex digit changes from 0 to 1, giving another well-formed key. Handing over to it
    // counts as keeping a key.
    rotated[rotated.size() - 1] = '1';
    Text damaged = mine;
    damaged[1] = '7'; // the blob's type
    // A key may give way to another key, but not to an empty, damaged or shortened one. An agent
    // with no key accepts any successor.
    EXPECT_TRUE(KeepsTheKey(mine, mine));
    EXPECT_TRUE(KeepsTheKey(mine, rotated));
    EXPECT_FALSE(KeepsTheKey(mine, Text()));
    EXPECT_FALSE(KeepsTheKey(mine, damaged));
    EXPECT_FALSE(KeepsTheKey(mine, mine.substr(2)));
    // An agent without a key has nothing to lose.
    EXPECT_TRUE(KeepsTheKey(Text(), Text()));
    EXPECT_TRUE(KeepsTheKey(Text(), mine));
}

TEST_F(Publication, TheBuilderSignsWhatTheAgentAccepts) {
    const std::string content = Signed("mine", "7", "30");
    SignedDescriptor d;
    ASSERT_TRUE(ParseSignedDescriptor(content, &d));
    EXPECT_EQ(d.sequence, 7);
    // The block's digest must be the SHA-256 of the installer built in SetUp.
    EXPECT_EQ(d.sha256, Sha256Of(ReadFile(installer_)));
    EXPECT_EQ(d.signedPart + SignatureSection(d.signature), content);
    // The descriptor's own keys come first, untouched.
    EXPECT_EQ(d.signedPart.find("[NewSetup]"), 0u);
    // The clock is set 60 before the expiry so the check passes however long the signing took.
    // Last sequence 6 sits below the signed 7.
    const int64_t now = d.expires - 60;
    EXPECT_EQ(CheckPublication(KeyItem("mine.pub"), Text(), content, 6, now, OpenSslVerify).verdict,
              PublicationVerdict::Accepted);
}

TEST_F(Publication, EveryDamageOrReplayIsRefused) {
    const std::string content = Signed("mine", "7", "30");
    const std::string other = Signed("other", "7", "30");
    SignedDescriptor d;
    ASSERT_TRUE(ParseSignedDescriptor(content, &d));
    const int64_t now = d.expires - 60;
    std::string flipped = content;
    // Index 11 past "VersionNew=" is the digit 2, which becomes 9 inside the signed part, so the
    // signature no longer covers the content.
    flipped[flipped.find("VersionNew=2") + 11] = '9';
    const std::string noSignature = d.signedPart;
    // Drops the last two characters before the final CR LF, so the signature's hex comes out one
    // byte short.
    const std::string cut = content.substr(0, content.size() - 4) + "\r\n";
    const std::string trailing = content + "[NewSetup]\r\nVersionNew=9\r\n";
    std::string midLine = content;
    // The "x" puts the signature section's header in the middle of a line.
    midLine.insert(midLine.find("[Signature]"), "x");
    const struct {
        const char* name;
        std::string content;
        int64_t last;
        int64_t now;
        PublicationVerdict verdict;
    } cases[] = {
        {"a changed byte", flipped, 0, now, PublicationVerdict::BadSignature},
        {"another key", other, 0, now, PublicationVerdict::BadSignature},
        {"no signature", noSignature, 0, now, PublicationVerdict::Unsigned},
        {"a cut signature", cut, 0, now, PublicationVerdict::Unsigned},
        {"keys after the signature", trailing, 0, now, PublicationVerdict::Unsigned},
        {"a signature inside a line", midLine, 0, now, PublicationVerdict::Unsigned},
        {"an older sequence", content, 8, now, PublicationVerdict::Replayed},
        {"the sequence acted on", content, 7, now, PublicationVerdict::Applied},
        {"past its expiry", content, 0, d.expires + 1, PublicationVerdict::Expired},
        {"at its expiry", content, 0, d.expires, PublicationVerdict::Accepted},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            CheckPublication(KeyItem("mine.pub"), Text(), c.content, c.last, c.now, OpenSslVerify)
                .verdict,
            c.verdict)
            << c.name;
    }
}

TEST_F(Publication, OnlyTheBuildersSpellingIsRead) {
    const std::string content = Signed("mine", "7", "30");
    const size_t signature = content.find("RSA-SHA256=") + 11;
    const size_t sequence = content.find("Sequence=") + 9;
    // Each keeps the bytes the signature's digits stand for, or the
    // numbers' values, in another spelling.
    std::string lower = content;
    // Lowercases the whole signature hex up to, but not including, the final CR LF.
    for (size_t i = signature; i < content.size() - 2; ++i)
        lower[i] = char(std::tolower((unsigned char)lower[i]));
    size_t pair = signature;
    // Steps two digits at a time to the first byte whose high digit is 0, so each replacement
    // below swaps a zero digit for a look-alike.
    while (content[pair] != '0')
        pair += 2;
    std::vector<std::string> respelled = {lower};
    for (const char c : {'\n', '\0', '=', ' '}) {
        std::string s = content;
        s[pair] = c;
        respelled.push_back(s);
        s = content;
        // The sequence field is zero-padded, so its first digit is a 0 as well.
        s[sequence] = c;
        respelled.push_back(s);
    }
    std::string g = content;
    g[sequence + 17] = 'G';
    respelled.push_back(g);
    SignedDescriptor d;
    ASSERT_TRUE(ParseSignedDescriptor(content, &d));
    for (const std::string& r : respelled) {
        // Every respelling is a same-length substitution, so a parser cannot refuse it on length
        // alone.
        ASSERT_EQ(r.size(), content.size());
        EXPECT_FALSE(ParseSignedDescriptor(r, &d)) << r.substr(sequence - 9);
        // AlwaysValid passes the signature, so only the parse can cause the refusal.
        EXPECT_EQ(CheckPublication(KeyItem("mine.pub"), Text(), r, 0, 0, AlwaysValid).verdict,
                  PublicationVerdict::Unsigned);
    }
}

TEST_F(Publication, APublicationIsForTheProductItWasSignedFor) {
    const std::string content = Signed("mine", "7", "30");
    const TGFileInfo installer(installer_);
    const Text mine = ProductSection(installer.GetAgentExeName(), installer.GetInfoFileName());
    // The product section built from the installer's own agent and info names must come directly
    // before the publication block.
    EXPECT_NE(content.find(mine + "[Publication]"), std::string::npos) << content;
    SignedDescriptor d;
    ASSERT_TRUE(ParseSignedDescriptor(content, &d));
    const struct {
        Text product;
        PublicationVerdict verdict;
    } cases[] = {
        {mine, PublicationVerdict::Accepted},
        {UpperCaseAscii(mine), PublicationVerdict::Accepted}, // names as Windows compares them
        {ProductSection("Viewer.exe", installer.GetInfoFileName()),
         PublicationVerdict::OtherProduct},
        {ProductSection(installer.GetAgentExeName(), "Viewer.info"),
         PublicationVerdict::OtherProduct},
        {ProductSection(installer.GetAgentExeName(), ""), PublicationVerdict::OtherProduct},
    };
    // Names compare without regard to case. Another agent name, another info name or an empty info
    // name each give OtherProduct.
    for (const auto& c : cases)
        EXPECT_EQ(CheckPublication(KeyItem("mine.pub"), c.product, content, 0, d.expires - 60,
                                   OpenSslVerify)
                      .verdict,
                  c.verdict)
            << c.product;
    // verify --package judges by that package's names.
    const std::string viewer = prefix_ + "Other.exe";
    std::string out, err;
    // A package built with the same key but agent name Viewer.exe describes another product.
    // verify --package with it exits 1 with the OtherProduct message, while the installer the
    // descriptor names verifies with exit code 0.
    ASSERT_EQ(RunPackCaptured({"build", "--stub", FakeStub(), "--out", viewer, "--auto-update-prog",
                               "--agent-name", "Viewer.exe", "--sign-key", Key("mine.key")},
                              &out, &err),
              0)
        << err;
    const std::string info = prefix_ + "Editor.info";
    EXPECT_EQ(RunPackCaptured({"verify", "--package", viewer, info, installer_}, &out, &err), 1);
    EXPECT_NE(out.find(PublicationRefusal(PublicationVerdict::OtherProduct)), std::string::npos)
        << out;
    EXPECT_EQ(RunPackCaptured({"verify", "--package", installer_, info, installer_}, &out, &err), 0)
        << out;
}

TEST_F(Publication, AKeyThatCannotVerifyRefusesEverything) {
    const std::string content = Signed("mine", "7", "30");
    const std::string item = KeyItem("mine.pub");
    // With NoCryptography the verdict is NoCrypto. With AlwaysValid, a damaged type, two missing
    // digits, an extra byte or non-hex text still gives BadKey.
    EXPECT_EQ(CheckPublication(item, Text(), content, 0, 0, NoCryptography).verdict,
              PublicationVerdict::NoCrypto);
    std::string damagedKey = item;
    damagedKey[1] = '7'; // the blob's type
    for (const std::string& key : {damagedKey, item.substr(2), item + "00", std::string("zz")})
        EXPECT_EQ(CheckPublication(key, Text(), content, 0, 0, AlwaysValid).verdict,
                  PublicationVerdict::BadKey);
    EXPECT_FALSE(PublicationRefusal(PublicationVerdict::NoCrypto).empty());
}

TEST_F(Publication, SigningNeedsTheFileAndThePrivateKey) {
    std::string out, err;
    const std::string info = prefix_ + "Editor.info";
    // Signing with the .pub file fails with an error naming the private key. Describing the
    // installer only by name and size leaves no digest, and the error names SHA-256.
    EXPECT_NE(RunPackCaptured({"info", "--out", info, "--version", "2", "--base-url", "u",
                               "--installer", installer_, "--sign-key", Key("mine.pub")},
                              &out, &err),
              0);
    EXPECT_NE(err.find("private key"), std::string::npos) << err;
    EXPECT_NE(RunPackCaptured({"info", "--out", info, "--version", "2", "--base-url", "u",
                               "--installer-name", "S.exe", "--installer-size", "5", "--sign-key",
                               Key("mine.key")},
                              &out, &err),
              0);
    EXPECT_NE(err.find("SHA-256"), std::string::npos) << err;
}

TEST_F(Publication, KeygenKeepsThePrivateKeyToItsOwnerAndNeverOverwrites) {
    struct stat status {};
    ASSERT_EQ(stat(Key("mine.key").c_str(), &status), 0);
    // keygen leaves the private key readable and writable only by its owner. Run again on the same
    // name, it fails and leaves the file as it was.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const std::string before = ReadFile(Key("mine.key"));
    std::string out, err;
    EXPECT_NE(RunPackCaptured({"keygen", "--out", *dir_ + "mine"}, &out, &err), 0);
    EXPECT_EQ(ReadFile(Key("mine.key")), before);
}

TEST_F(Publication, VerifyJudgesAsTheAgentDoes) {
    Signed("mine", "7", "30");
    const std::string info = prefix_ + "Editor.info";
    std::string out, err;
    // verify --key exits 0 and prints "Verdict: accepted" for the matching key, and exits 1 for
    // the other key.
    EXPECT_EQ(RunPackCaptured({"verify", "--key", Key("mine.pub"), info}, &out, &err), 0) << out;
    EXPECT_NE(out.find("Verdict: accepted"), std::string::npos) << out;
    EXPECT_EQ(RunPackCaptured({"verify", "--key", Key("other.pub"), info}, &out, &err), 1);
    // Mix and match: the right descriptor, another file.
    WriteFile(prefix_ + "Other.exe", "an older installer");
    EXPECT_EQ(RunPackCaptured({"verify", "--key", Key("mine.pub"), info, prefix_ + "Other.exe"},
                              &out, &err),
              1);
    EXPECT_NE(out.find(PublicationRefusal(PublicationVerdict::WrongFile)), std::string::npos)
        << out;
    // An expiry of -1 days is already past at signing, so verify exits 1 and mentions expiry.
    Signed("mine", "7", "-1");
    EXPECT_EQ(RunPackCaptured({"verify", "--key", Key("mine.pub"), info}, &out, &err), 1);
    EXPECT_NE(out.find("expired"), std::string::npos) << out;
}

TEST_F(Publication, AnInstallerWhoseAgentWouldHoldNoKeyIsNeverPublished) {
    const std::string keyless = prefix_ + "Keyless.exe";
    const std::string info = prefix_ + "Editor.info";
    std::string out, err;
    // An installer with an update address but no key can be built only with --unsigned; without
    // that flag the builder exits 2 and names the flag.
    ASSERT_EQ(RunPackCaptured({"build", "--stub", FakeStub(), "--out", keyless, "--update-base-url",
                               "http://example.invalid/u", "--no-run-entry", "--unsigned"},
                              &out, &err),
              0)
        << err;
    // An address to update from makes an agent-bearing installer.
    EXPECT_EQ(RunPackCaptured({"build", "--stub", FakeStub(), "--out", keyless, "--update-base-url",
                               "http://example.invalid/u", "--no-run-entry"},
                              &out, &err),
              2);
    EXPECT_NE(err.find("--unsigned"), std::string::npos) << err;
    const std::vector<std::string> describe = {
        "info", "--out", info, "--version", "2", "--base-url", "u", "--installer", keyless};
    std::vector<std::string> signing = describe;
    signing.insert(signing.end(), {"--sign-key", Key("mine.key")});
    // The info command refuses to sign for the keyless installer and exits 1.
    EXPECT_EQ(RunPackCaptured(signing, &out, &err), 1);
    EXPECT_NE(err.find("carries no update key"), std::string::npos) << err;
    // Signed all the same, by a publisher's own tooling.
    ASSERT_EQ(RunPackCaptured(describe, &out, &err), 0) << err;
    std::string descriptor = ReadFile(info), signature;
    const TGFileInfo agent(installer_);
    // The product section uses the names of the keyed installer from SetUp, so the verdict can
    // turn only on the dropped key. The block gives sequence 8 and the keyless file's digest.
    descriptor += ProductSection(agent.GetAgentExeName(), agent.GetInfoFileName()) +
                  PublicationBlock(Sha256Of(ReadFile(keyless)), 8, 4000000000LL);
    ASSERT_TRUE(SignWithPem(ReadFile(Key("mine.key")), descriptor, &signature, &err)) << err;
    WriteFile(info, descriptor + SignatureSection(signature));
    EXPECT_EQ(RunPackCaptured({"verify", "--package", installer_, info, keyless}, &out, &err), 1);
    EXPECT_NE(out.find(PublicationRefusal(PublicationVerdict::KeyDropped)), std::string::npos)
        << out;
    // A key of its own, another than the agent's, is a rotation.
    const std::string rotated = prefix_ + "Other.exe";
    // This installer holds other.key while its descriptor is signed with mine.key. That is a
    // change of key, not a loss, so verify exits 0.
    ASSERT_EQ(RunPackCaptured({"build", "--stub", FakeStub(), "--out", rotated,
                               "--auto-update-prog", "--sign-key", Key("other.key")},
                              &out, &err),
              0)
        << err;
    signing = {"info",        "--out", info,         "--version",    "2", "--base-url", "u",
               "--installer", rotated, "--sign-key", Key("mine.key")};
    ASSERT_EQ(RunPackCaptured(signing, &out, &err), 0) << err;
    EXPECT_EQ(RunPackCaptured({"verify", "--package", installer_, info, rotated}, &out, &err), 0)
        << out;
}

TEST_F(Publication, ADescriptorExpiredOnWritingIsNamedAsSuch) {
    const std::string info = prefix_ + "Editor.info";
    for (const char* days : {"30", "-1"}) {
        SCOPED_TRACE(days);
        std::string out, err;
        EXPECT_EQ(RunPackCaptured({"info", "--out", info, "--version", "2", "--base-url",
                                   "http://example.invalid/u", "--installer", installer_,
                                   "--sign-key", Key("mine.key"), "--expires-days", days},
                                  &out, &err),
                  0);
        // The info command succeeds either way, and only the negative expiry draws the "has
        // already expired" warning.
        EXPECT_EQ(err.find("has already expired") != std::string::npos, days[0] == '-') << err;
    }
}

TEST_F(Publication, AnAgentIsBuiltWithAKeyOrWhenAskedUnsigned) {
    const std::string stub = FakeStub();
    const std::string agent = prefix_ + "agent.exe";
    std::string out, err;
    // An auto-update agent needs either a signing key or --unsigned. With neither, the builder
    // exits 2 and names the flag; with both, it refuses.
    EXPECT_EQ(RunPackCaptured({"build", "--stub", stub, "--out", agent, "--auto-update-prog"}, &out,
                              &err),
              2);
    EXPECT_NE(err.find("--unsigned"), std::string::npos) << err;
    ASSERT_EQ(RunPackCaptured(
                  {"build", "--stub", stub, "--out", agent, "--auto-update-prog", "--unsigned"},
                  &out, &err),
              0)
        << err;
    EXPECT_EQ(RunPackCaptured({"inspect", agent}, &out, &err), 0);
    // inspect warns about an unsigned agent and, further down, not about a keyed one.
    EXPECT_NE(out.find("anyone who can change the download can run code"), std::string::npos);
    ASSERT_EQ(RunPackCaptured({"build", "--stub", stub, "--out", agent, "--auto-update-prog",
                               "--sign-key", Key("mine.key")},
                              &out, &err),
              0)
        << err;
    const TGFileInfo info(agent);
    EXPECT_EQ(info.GetPublisherKey(), KeyItem("mine.pub"));
    // Today's items keep their places.
    EXPECT_EQ(ListItemCount(info.UpdateList()), 6);
    EXPECT_EQ(info.GetInfoFileName(), ".info");
    EXPECT_EQ(RunPackCaptured({"inspect", agent}, &out, &err), 0);
    EXPECT_EQ(out.find("anyone who can change"), std::string::npos) << out;
    EXPECT_NE(RunPackCaptured({"build", "--stub", stub, "--out", agent, "--auto-update-prog",
                               "--sign-key", Key("mine.key"), "--unsigned"},
                              &out, &err),
              0);
    // agent.exe is missing from TearDown's list, so this test removes it itself.
    std::remove(stub.c_str());
    std::remove(agent.c_str());
}

TEST_F(Publication, ASignedWebInstallerPinsItsFullInstaller) {
    const std::string stub = FakeStub();
    const std::string web = prefix_ + "web.exe";
    std::string out, err;
    const std::vector<std::string> base = {
        "build", "--stub", stub, "--out", web, "--web-installer", "--web-setup-name", "Setup2.exe"};
    std::vector<std::string> args = base;
    args.insert(args.end(), {"--sign-key", Key("mine.key")});
    // Signing a web installer requires --web-setup-file. Without it the builder exits 2 and names
    // that option.
    EXPECT_EQ(RunPackCaptured(args, &out, &err), 2);
    EXPECT_NE(err.find("--web-setup-file"), std::string::npos) << err;
    args.insert(args.end(), {"--web-setup-file", installer_});
    ASSERT_EQ(RunPackCaptured(args, &out, &err), 0) << err;
    const TGFileInfo info(web);
    // The web installer records the full installer's SHA-256 as hex, its size as decimal text and
    // the publisher's key item.
    EXPECT_EQ(info.GetWebSetupDigest(), BytesToHex(Sha256Of(ReadFile(installer_))));
    EXPECT_EQ(info.GetWebPublisherKey(), KeyItem("mine.pub"));
    EXPECT_EQ(info.GetWebSetupSize(), std::to_string(ReadFile(installer_).size()));
    // verify --package with this web installer exits 1.
    EXPECT_EQ(RunPackCaptured({"verify", "--package", web, installer_}, &out, &err), 1)
        << out; // no token in the file: refused
    std::remove(stub.c_str());
    std::remove(web.c_str());
}

} // namespace
} // namespace zelkor
