/*
 * Tests the token scheme that hides publisher secrets. EncodeToken and EncodeTokenWithLayout build
 * tokens, DecodeToken reads them back, and SameToken with the descriptor helpers compares them.
 * TokenFileText writes them into token files that ParseTokenFile reads, and the token, token-file,
 * build and inspect commands are run end to end. Local helpers convert stored bytes to token
 * characters and back so cases can build or damage a token byte by byte. The TokenFiles fixture
 * gives each test its own temporary paths and removes them afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "file_io.h"
#include "package_report.h"
#include "package/tokens.h"
#include "package_builder.h"
#include "pack_cli.h"
#include "package_fixtures.h"
#include "token_writer.h"
#include "util/ini_registry.h"
#include "util/lists.h"
#include "util/scrambler.h"
#include "temp_names.h"

namespace zelkor {
namespace {

using fixtures::Build;
using fixtures::FakeStub;

// Stored bytes as the token's characters: two hexadecimal digits each,
// raised by 50.
std::string Raise(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string token;
    for (unsigned char b : bytes) {
        // Each nibble selects a digit and 50 is added, so '0'..'9' become 'b'..'k' and 'A'..'F'
        // become 's'..'x'; the byte 0x3C gives "eu".
        token += static_cast<char>(digits[b >> 4] + 50);
        token += static_cast<char>(digits[b & 15] + 50);
    }
    return token;
}

// The stored bytes of a token (the reverse of Raise for well-formed ones).
std::string Lower(const std::string& token) {
    std::string bytes;
    // Characters are read two at a time and an odd last character is dropped, whereas the decoder
    // under test reads such a character alone.
    for (size_t i = 0; i + 1 < token.size(); i += 2) {
        const std::string pair = {char(token[i] - 50), char(token[i + 1] - 50)};
        bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
    }
    return bytes;
}

// Stored bytes without the check byte (before k1, which ends them) -> a
// token with the right check byte in place.
std::string WithCheck(std::string bytes) {
    // The check byte is the low byte of the sum of all other stored bytes, k1 included, and it
    // goes just before k1, so bytes must not be empty. For example "\x00\x00\x00" sums to 0 and
    // becomes four zero bytes.
    unsigned sum = 0;
    for (unsigned char b : bytes)
        sum += b;
    bytes.insert(bytes.size() - 1, 1, static_cast<char>(sum & 0xFF));
    return Raise(bytes);
}

// A decoded TokenText holding the given clear text, for comparisons that need no encoding.
TokenText Clear(const std::string& text) {
    TokenText token;
    token.decoded = true;
    token.clear = text;
    return token;
}

// Each seed draws its own keys and fillers, so one clear text under different seeds gives mostly
// different tokens that all decode alike.
std::string Encode(const std::string& clear, uint64_t seed) {
    TokenRandom random(seed);
    return EncodeToken(clear, random);
}

// Reads the descriptor from an in-memory image rather than from a file.
TGFileInfo InfoFromImage(const std::string& image) {
    MemoryByteSource source(image);
    return TGFileInfo(source);
}

// Builds an installer image with list count 3; agentToken is a bar-separated field of the update
// list and webToken a field of the web list.
std::string Installer(const std::string& agentToken, const std::string& webToken) {
    PackageDescription p;
    p.listCount = 3;
    p.updateList = "|http://u/|app.info|agent.exe|" + agentToken + "|0|";
    p.webList = "|http://w/|full.exe|0|" + webToken + "|1|";
    return Build(p);
}

TEST(TokenDecode, KnownTokensDecode) {
    // k0 0x21, k1 0x64, fillers 01 02 before and 07 after "Zelkor".
    const TokenText zelkor = DecodeToken("dcfififfficxdbdkdwdseifdvihf");
    EXPECT_TRUE(zelkor.decoded);
    EXPECT_EQ(zelkor.clear, "Zelkor");

    const TokenText fallback = DecodeToken(kDefaultAgentToken);
    EXPECT_TRUE(fallback.decoded);
    EXPECT_EQ(fallback.clear, "no-agent");
}

// Fixes the stored layout by lowering the token again. k0 comes first and k1 last, and two count
// bytes XORed with k = k0 ^ k1 follow k0. The fillers and text are XORed with k, and the check
// byte sits just before k1.
TEST(TokenDecode, EncoderWritesTheLayout) {
    TokenLayout layout;
    layout.k0 = 0x3C;
    layout.k1 = 0xA5;
    layout.leadingFiller = "\x10\x20\x30";
    layout.trailingFiller = "\x99";
    std::string token, error;
    ASSERT_TRUE(EncodeTokenWithLayout("abc", layout, &token, &error)) << error;

    const std::string d = Lower(token);
    const uint8_t k = 0x3C ^ 0xA5;
    ASSERT_EQ(d.size(), 3u + 3 + 3 + 2 + 1); // frame, fillers, text, check, k1
    EXPECT_EQ(uint8_t(d[0]), 0x3C);
    EXPECT_EQ(uint8_t(d.back()), 0xA5);
    EXPECT_EQ(uint8_t(d[1]) ^ k, 3);
    EXPECT_EQ(uint8_t(d[2]) ^ k, 2); // the filler byte and the check byte
    std::string middle;
    // For 12 stored bytes the XORed middle runs from index 3 to 9, stopping before the check byte
    // and k1.
    for (size_t i = 3; i < d.size() - 2; ++i)
        middle += static_cast<char>(uint8_t(d[i]) ^ k);
    EXPECT_EQ(middle, std::string("\x10\x20\x30") + "abc" + "\x99");
    unsigned sum = 0;
    // The sum skips only the check byte itself, so k0, the count bytes and k1 all enter it.
    for (size_t i = 0; i < d.size(); ++i)
        if (i != d.size() - 2) sum += uint8_t(d[i]);
    EXPECT_EQ(uint8_t(d[d.size() - 2]), sum & 0xFF);
    // Every token character must be a raised digit, 'b' to 'k' or 's' to 'x'.
    EXPECT_EQ(token.find_first_not_of("bcdefghijkstuvwx"), std::string::npos) << token;
    EXPECT_EQ(DecodeToken(token).clear, "abc");
}

// Each case breaks or forges one property: the length, the check byte, a digit character, or
// filler counts that claim more bytes than the token holds.
TEST(TokenDecode, BrokenTokensDoNotDecode) {
    const std::string good = Encode("secret", 7);
    ASSERT_TRUE(DecodeToken(good).decoded);
    std::string wrongCheck = good;
    // The check byte is the second-last pair; change its low digit.
    char& checkDigit = wrongCheck[wrongCheck.size() - 3];
    // 'b' and 'c' are the raised digits 0 and 1, so the swap moves the check byte by one and it no
    // longer equals the sum.
    checkDigit = checkDigit == 'b' ? 'c' : 'b';
    std::string foreign = good;
    // "a" lowers to "/", no digit; in a low digit it changes the byte.
    foreign[7] = 'a';

    const struct {
        const char* name;
        std::string token;
    } cases[] = {
        {"empty item", ""},
        {"one character", "c"},
        {"four bytes", Raise(std::string("\x01\x00\x00\x00", 4))},
        {"four bytes with the right check", WithCheck(std::string("\x00\x00\x00", 3))},
        {"wrong check byte", wrongCheck},
        {"foreign character", foreign},
        {"one more character", good + "b"},
        {"one character less", good.substr(0, good.size() - 1)},
        {"clear text of the same bytes", "secret-secret-secret"},
        // k = 0: a = 200 leading filler bytes in a block of 8.
        {"fillers overrun the block", WithCheck(std::string("\x00\xC8\x01\x41\x42\x43\x00", 7))},
        {"trailing filler overruns", WithCheck(std::string("\x00\x00\x05\x41\x42\x00", 6))},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DecodeToken(c.token).decoded) << c.name;
}

TEST(TokenDecode, ReadsPairsAsHexToInt64Does) {
    // Lower-case digits raised by 50 read like upper-case ones.
    const std::string token = Encode("MixedCase", 11);
    std::string lower = token;
    // The raised 'A'..'F' ('s'..'x') become 'a'..'f' plus 50, which lower to lower-case hex
    // digits.
    for (char& c : lower)
        if (c >= 's' && c <= 'x') c = static_cast<char>(c - 's' + 'a' + 50);
    ASSERT_NE(lower, token);
    EXPECT_EQ(DecodeToken(lower).clear, "MixedCase");

    // A foreign character counts as -1: "Z5" is -16 + 5, the byte 0xF5.
    const std::string bytes = std::string("\x00\x01\x01\xF5", 4) + "abc" + std::string("\x00", 1);
    const std::string withF5 = WithCheck(bytes);
    // WithCheck gives nine bytes: 00 01 01 F5, then "abc", the check byte and k1 = 00. The fourth
    // pair, which holds 0xF5, therefore starts at character 6.
    const size_t at = 6; // the pair of the filler byte 0xF5
    ASSERT_EQ(withF5.substr(at, 2), Raise("\xF5"));
    std::string withZ5 = withF5;
    // Only the high digit 'F' is replaced, and the stored byte stays the same, so the check still
    // holds and both tokens decode to "abc".
    withZ5[at] = static_cast<char>('Z' + 50);
    EXPECT_EQ(DecodeToken(withF5).clear, "abc");
    EXPECT_EQ(DecodeToken(withZ5).clear, "abc");

    // An odd last character is read alone: k1 = 0x05 is "g" as well as "bg".
    TokenLayout layout;
    layout.k0 = 0x77;
    layout.k1 = 0x05;
    layout.leadingFiller = "\x01";
    layout.trailingFiller = "\x02";
    std::string even, error;
    ASSERT_TRUE(EncodeTokenWithLayout("odd", layout, &even, &error));
    ASSERT_EQ(even.substr(even.size() - 2), "bg");
    // Drops the 'b' of the last pair, so k1 is left as the single character 'g'.
    const std::string odd = even.substr(0, even.size() - 2) + "g";
    EXPECT_EQ(DecodeToken(odd).clear, "odd");
}

// Every text must round-trip under 200 seeds: the empty one, all 256 byte values, one with an
// inner NUL and one of 1000 bytes. More than 150 of each text's 200 tokens must differ.
TEST(TokenDecode, RoundTripsOverClearTextsAndRandomLayouts) {
    std::string allBytes;
    for (int b = 0; b < 256; ++b)
        allBytes += static_cast<char>(b);
    const std::vector<std::string> texts = {
        "",         "x",
        "no-agent", "Publisher Token 2024",
        "a|b^c",    std::string("nul\0in", 6),
        allBytes,   std::string(1000, 'T'),
    };
    for (const std::string& text : texts) {
        std::vector<std::string> tokens;
        for (uint64_t seed = 0; seed < 200; ++seed) {
            const std::string token = Encode(text, seed);
            const TokenText decoded = DecodeToken(token);
            ASSERT_TRUE(decoded.decoded) << "seed " << seed;
            ASSERT_EQ(decoded.clear, text) << "seed " << seed;
            ASSERT_EQ(token.size() % 2, 0u);
            // The clear text never shows: k0 and k1 always differ.
            const std::string d = Lower(token);
            ASSERT_NE(d.front(), d.back());
            tokens.push_back(token);
        }
        // Random fillers and keys: the same text gives many tokens.
        std::sort(tokens.begin(), tokens.end());
        EXPECT_GT(std::unique(tokens.begin(), tokens.end()) - tokens.begin(), 150);
    }
    // EncodeToken without a TokenRandom still gives a token that DecodeToken accepts.
    EXPECT_EQ(DecodeToken(EncodeToken("seeded")).clear, "seeded");
    // The same clear text, the same token: builds repeat byte for byte.
    EXPECT_EQ(EncodeToken("seeded"), EncodeToken("seeded"));
    EXPECT_NE(EncodeToken("seeded"), EncodeToken("seeded2"));
}

// kMaxLeadingFiller and kMaxTrailingFiller are the longest fillers the encoder accepts. One byte
// more on either side makes it fail, and on the leading side it must also fill in the error.
TEST(TokenDecode, FillersUpToTheirLengthBytes) {
    TokenLayout layout;
    layout.k0 = 1;
    layout.k1 = 2;
    layout.leadingFiller = std::string(kMaxLeadingFiller, 'L');
    layout.trailingFiller = std::string(kMaxTrailingFiller, 'T');
    std::string token, error;
    ASSERT_TRUE(EncodeTokenWithLayout("long", layout, &token, &error)) << error;
    EXPECT_EQ(DecodeToken(token).clear, "long");

    layout.leadingFiller += 'L';
    EXPECT_FALSE(EncodeTokenWithLayout("long", layout, &token, &error));
    EXPECT_NE(error, "");
    // Restores the leading filler so that only the trailing one is over its limit.
    layout.leadingFiller.pop_back();
    layout.trailingFiller += 'T';
    EXPECT_FALSE(EncodeTokenWithLayout("long", layout, &token, &error));
}

// A default TokenText is undecoded. SameToken is false whenever either side is undecoded, even
// when both are, and otherwise compares clear texts case-sensitively. Each case is checked in both
// argument orders.
TEST(TokenCompare, OnlyDecodedEqualTextsMatch) {
    TokenText undecoded;
    const struct {
        const char* name;
        TokenText a, b;
        bool same;
    } cases[] = {
        {"equal", Clear("abc"), Clear("abc"), true},
        {"both empty", Clear(""), Clear(""), true},
        {"different", Clear("abc"), Clear("abd"), false},
        {"case differs", Clear("abc"), Clear("ABC"), false},
        {"one undecoded", Clear(""), undecoded, false},
        {"both undecoded", undecoded, undecoded, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameToken(c.a, c.b), c.same) << c.name;
        EXPECT_EQ(SameToken(c.b, c.a), c.same) << c.name;
    }
}

// Two installers match when their tokens decode to the same clear text, whatever keys and fillers
// encoded them. A token in the other list, or an empty item, does not match.
TEST(TokenCompare, DescriptorsCompareClearTexts) {
    const std::string agent = Encode("agent-secret", 1);
    const std::string web = Encode("web-secret", 2);
    const TGFileInfo own = InfoFromImage(Installer(agent, web));
    const struct {
        const char* name;
        std::string agentToken, webToken;
        bool sameAgent, sameWeb;
    } cases[] = {
        {"same items", agent, web, true, true},
        {"other fillers and keys", Encode("agent-secret", 3), Encode("web-secret", 4), true, true},
        {"other secrets", Encode("agent-secrets", 3), Encode("Web-secret", 4), false, false},
        {"tokens swapped", web, agent, false, false},
        {"empty items", "", "", false, false},
    };
    for (const auto& c : cases) {
        const TGFileInfo other = InfoFromImage(Installer(c.agentToken, c.webToken));
        EXPECT_EQ(SameAgentToken(own, other), c.sameAgent) << c.name;
        EXPECT_EQ(SameWebToken(own, other), c.sameWeb) << c.name;
    }

    // A token that does not decode does not even match a copy of itself.
    std::string broken = agent;
    // Flipping the high digit of the third pair breaks the check, so neither copy of the image
    // decodes.
    broken[4] = broken[4] == 'b' ? 'c' : 'b';
    const std::string brokenImage = Installer(broken, broken);
    const TGFileInfo a = InfoFromImage(brokenImage);
    const TGFileInfo b = InfoFromImage(brokenImage);
    EXPECT_FALSE(SameAgentToken(a, b));
    EXPECT_FALSE(SameWebToken(a, b));

    // Without a package (or a web list) there is no token at all.
    const std::string stub = FakeStub();
    // A bare stub has no package, so there is no token to compare, even against the same stub.
    const TGFileInfo none = InfoFromImage(stub);
    EXPECT_FALSE(SameAgentToken(none, none));
    EXPECT_FALSE(SameWebToken(none, none));
    EXPECT_EQ(GetAgentToken(own).clear, "agent-secret");
    EXPECT_EQ(GetWebToken(own).clear, "web-secret");
}

// Field 1 holds the token, and the rest follows the fourth bar, or the last bar when there are
// fewer; a token in field 0 is not read. Every case runs plain and scrambled with key 77, and
// ParseTokenFile must give the same result for both.
TEST(TokenFile, ParsesFieldsPlainAndScrambled) {
    const std::string token = Encode("inform", 5);
    const struct {
        const char* name;
        std::string text;
        bool decoded;
        std::string rest;
    } cases[] = {
        {"four bars", "x|" + token + "|y|z|The page", true, "The page"},
        {"bars in the page", "|" + token + "|||a|b|", true, "a|b|"},
        {"empty page", "|" + token + "|||", true, ""},
        {"three bars", "x|" + token + "|y|tail", true, "tail"},
        {"two bars", "x|" + token + "|tail", true, "tail"},
        // With one bar field 1 is missing: what follows the bar is the rest.
        {"one bar", "x|" + token, false, token},
        {"no bar", "just text", false, "just text"},
        {"empty", "", false, ""},
        {"token in field 0", token + "|x|||page", false, "page"},
    };
    for (const auto& c : cases) {
        for (bool scrambled : {false, true}) {
            const std::string text = scrambled ? ScrambleTextWithKey(c.text, true, 77) : c.text;
            const TokenFile file = ParseTokenFile(text);
            EXPECT_EQ(file.token.decoded, c.decoded) << c.name << scrambled;
            if (c.decoded) {
                EXPECT_EQ(file.token.clear, "inform") << c.name << scrambled;
            }
            EXPECT_EQ(file.rest, c.rest) << c.name << scrambled;
        }
    }
}

// Writes a token file with and without scrambling. The scrambled one starts with the 12-character
// kScrambleMarker, and neither one contains the clear secret.
TEST(TokenFile, WriterOutputParsesBack) {
    for (bool scramble : {false, true}) {
        TokenRandom random(scramble ? 1 : 2);
        std::string text, error;
        ASSERT_TRUE(TokenFileText("inform-secret", "http://example.test/buy", "Line 1|Line 2",
                                  scramble, random, &text, &error))
            << error;
        EXPECT_EQ(text.compare(0, 12, kScrambleMarker) == 0, scramble);
        EXPECT_EQ(text.find("inform-secret"), std::string::npos);
        const TokenFile file = ParseTokenFile(text);
        EXPECT_TRUE(file.token.decoded);
        EXPECT_EQ(file.token.clear, "inform-secret");
        EXPECT_EQ(file.rest, "Line 1|Line 2");
    }
    TokenRandom random(3);
    std::string text, error;
    // A bar in the URL is refused with an error, since bars separate the fields.
    EXPECT_FALSE(TokenFileText("t", "http://a|b", "", false, random, &text, &error));
    EXPECT_NE(error, "");
}

// Gives each test a prefix unique to this process and test, records every path it hands out, and
// deletes them all in TearDown whether or not anything was written there.
class TokenFiles : public testing::Test {
  protected:
    void SetUp() override { dir_ = fixtures::UniqueTempPrefix("tokens_test"); }
    void TearDown() override {
        for (const std::string& path : written_)
            std::remove(path.c_str());
    }
    // Records the path before returning it, so that files a command creates there are removed too.
    std::string Path(const std::string& name) {
        written_.push_back(dir_ + name);
        return dir_ + name;
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = Path(name);
        std::string error;
        EXPECT_TRUE(WriteFileReplacing(path, bytes, &error)) << error;
        return path;
    }
    std::string Read(const std::string& path) {
        std::string bytes, error;
        EXPECT_TRUE(ReadWholeFile(path, &bytes, &error)) << error;
        return bytes;
    }
    // Runs the pack command line and returns its exit code, with the error text left in error_.
    // The tests expect 0 on success, 2 for a usage mistake and 1 when an input file cannot be
    // read.
    int Run(const std::vector<std::string>& args, std::string* out = nullptr) {
        return fixtures::RunPackCaptured(args, out, &error_);
    }
    // Prepending "\n" lets the first line match, but the line must be followed by "\n", so a last
    // line without one is not found.
    static bool HasLine(const std::string& report, const std::string& line) {
        return ("\n" + report).find("\n" + line + "\n") != std::string::npos;
    }

    std::string dir_;
    std::string error_;
    std::vector<std::string> written_;
};

// Compares own agent token with one read from a path as either an installer or a token file. The
// carrier must fit the kind of file, and a missing file gives false.
TEST_F(TokenFiles, SameAgentTokenReadsInstallersAndTokenFiles) {
    const TGFileInfo own = InfoFromImage(Installer(Encode("mine", 1), ""));
    const std::string installer = Write("same.exe", Installer(Encode("mine", 9), ""));
    const std::string stranger = Write("other.exe", Installer(Encode("theirs", 9), ""));
    TokenRandom random(4);
    std::string plain, scrambled, foreign, error;
    ASSERT_TRUE(TokenFileText("mine", "", "page", false, random, &plain, &error));
    ASSERT_TRUE(TokenFileText("mine", "", "page", true, random, &scrambled, &error));
    ASSERT_TRUE(TokenFileText("theirs", "", "page", true, random, &foreign, &error));
    const std::string plainFile = Write("plain.txt", plain);
    const std::string scrambledFile = Write("scrambled.txt", scrambled);
    const std::string foreignFile = Write("foreign.txt", foreign);
    const std::string missing = Path("missing.txt");

    const struct {
        const char* name;
        std::string path;
        TokenCarrier carrier;
        bool same;
    } cases[] = {
        {"installer", installer, TokenCarrier::Installer, true},
        {"other publisher", stranger, TokenCarrier::Installer, false},
        {"token file", plainFile, TokenCarrier::TokenFile, true},
        {"scrambled token file", scrambledFile, TokenCarrier::TokenFile, true},
        {"other token file", foreignFile, TokenCarrier::TokenFile, false},
        {"installer read as token file", installer, TokenCarrier::TokenFile, false},
        {"token file read as installer", plainFile, TokenCarrier::Installer, false},
        {"missing installer", missing, TokenCarrier::Installer, false},
        {"missing token file", missing, TokenCarrier::TokenFile, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameAgentToken(own, c.path, c.carrier), c.same) << c.name;

    // A token file too large to hold reads as empty.
    fixtures::SparseByteSource huge(kMaxTokenFileSize + 1);
    huge.Place(0, plain);
    EXPECT_FALSE(SameAgentToken(own, huge, TokenCarrier::TokenFile));
    fixtures::SparseByteSource fits(kMaxTokenFileSize);
    fits.Place(0, plain);
    EXPECT_TRUE(SameAgentToken(own, fits, TokenCarrier::TokenFile));
}

// The token command prints exactly one line, the encoded token, and never the clear text. No
// argument, an empty one, or two of them are usage mistakes.
TEST_F(TokenFiles, TokenCommandPrintsOneScrambledToken) {
    std::string out;
    ASSERT_EQ(Run({"token", "Publisher 42"}, &out), 0) << error_;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out.find('\n'), out.size() - 1);
    EXPECT_EQ(DecodeToken(out.substr(0, out.size() - 1)).clear, "Publisher 42");
    EXPECT_EQ(out.find("Publisher"), std::string::npos);

    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"token"}, {"token", ""}, {"token", "a", "b"}}) {
        EXPECT_EQ(Run(args), 2) << testing::PrintToString(args);
        EXPECT_NE(error_, "");
    }
}

TEST_F(TokenFiles, TokenFileCommandWritesWhatTheAgentReads) {
    // The page holds a bar, CR LF and NUL bytes, so the rest must come back from the file byte for
    // byte.
    const std::string page = Write("page.txt", std::string("Version 2|is out\r\n\0!", 21));
    const std::string plain = Path("inform.txt");
    ASSERT_EQ(Run({"token-file", "--token", "pub", "--out", plain, "--url", "http://x/buy",
                   "--page", page}),
              0)
        << error_;
    const std::string text = Read(plain);
    // Plain output starts with an empty field 0, then holds the token, the URL and an empty field
    // 3 before the page.
    EXPECT_EQ(text.compare(0, 1, "|"), 0);
    EXPECT_NE(text.find("|http://x/buy||"), std::string::npos);
    TokenFile file = ParseTokenFile(text);
    EXPECT_EQ(file.token.clear, "pub");
    EXPECT_EQ(file.rest, Read(page));

    // --token=pub tests the inline form of the option, and --page-text supplies the page without a
    // file.
    const std::string scrambled = Path("scrambled.txt");
    ASSERT_EQ(Run({"token-file", "--scramble", "--token=pub", "--out", scrambled, "--page-text",
                   "Hello"}),
              0)
        << error_;
    const std::string scrambledText = Read(scrambled);
    EXPECT_EQ(scrambledText.compare(0, 12, kScrambleMarker), 0);
    file = ParseTokenFile(scrambledText);
    EXPECT_EQ(file.token.clear, "pub");
    EXPECT_EQ(file.rest, "Hello");

    // Each of these is a usage mistake: no --token or no --out, a bar in the URL, both page
    // sources, a value on --scramble, an unknown option, and --out with no value.
    const std::vector<std::vector<std::string>> mistakes = {
        {"token-file", "--out", Path("x")},
        {"token-file", "--token", "t"},
        {"token-file", "--token", "t", "--out", Path("x"), "--url", "a|b"},
        {"token-file", "--token", "t", "--out", Path("x"), "--page", "p", "--page-text", "q"},
        {"token-file", "--token", "t", "--out", Path("x"), "--scramble=1"},
        {"token-file", "--token", "t", "--out", Path("x"), "--frobnicate"},
        {"token-file", "--token", "t", "--out"},
    };
    for (const auto& args : mistakes) {
        EXPECT_EQ(Run(args), 2) << testing::PrintToString(args);
        EXPECT_NE(error_, "");
    }
    // A page file that does not exist fails with 1, not 2.
    EXPECT_EQ(Run({"token-file", "--token", "t", "--out", Path("x"), "--page", Path("none")}), 1);
}

// build turns --agent-token-text and --web-token-text into tokens in a three-list package. inspect
// reports only whether they decode unless --show-tokens asks for the clear texts.
TEST_F(TokenFiles, BuildScramblesTokenTextsAndInspectKeepsThemHidden) {
    const std::string stub = Write("stub.exe", FakeStub());
    const std::string out = Path("out.exe");
    ASSERT_EQ(Run({"build", "--stub", stub, "--out", out, "--agent-token-text", "agent-clear",
                   "--web-token-text", "web-clear", "--no-run-entry"}),
              0)
        << error_;
    const TGFileInfo info(out);
    ASSERT_TRUE(info.HasPackage());
    EXPECT_EQ(info.Record().ListCount(), 3);
    EXPECT_EQ(GetAgentToken(info).clear, "agent-clear");
    EXPECT_EQ(GetWebToken(info).clear, "web-clear");
    // The two token items are stored as different strings.
    EXPECT_NE(info.GetAgentTokenItem(), info.GetWebTokenItem());

    std::string report;
    ASSERT_EQ(Run({"inspect", out}, &report), 0);
    EXPECT_TRUE(HasLine(report, "AgentTokenDecodes: yes")) << report;
    EXPECT_TRUE(HasLine(report, "WebTokenDecodes: yes")) << report;
    EXPECT_EQ(report.find("agent-clear"), std::string::npos);
    EXPECT_EQ(report.find("web-clear"), std::string::npos);
    EXPECT_EQ(report.find("TokenText:"), std::string::npos);
    ASSERT_EQ(Run({"inspect", "--show-tokens", out}, &report), 0);
    EXPECT_TRUE(HasLine(report, "AgentTokenText: \"agent-clear\"")) << report;
    EXPECT_TRUE(HasLine(report, "WebTokenText: \"web-clear\"")) << report;

    // A raw item that does not decode, and no web list: no clear text to show.
    const std::string bad = Path("bad.exe");
    // --agent-token stores the raw item as given, so it may be one that does not decode.
    ASSERT_EQ(Run({"build", "--stub", stub, "--out", bad, "--agent-token", "not-a-token",
                   "--no-run-entry"}),
              0);
    ASSERT_EQ(Run({"inspect", "--show-tokens", bad}, &report), 0);
    EXPECT_TRUE(HasLine(report, "AgentTokenDecodes: no")) << report;
    EXPECT_TRUE(HasLine(report, "WebTokenDecodes: no")) << report;
    EXPECT_EQ(report.find("TokenText:"), std::string::npos);

    // The default item decodes.
    const std::string plain = Path("plain.exe");
    ASSERT_EQ(Run({"build", "--stub", stub, "--out", plain, "--no-run-entry"}), 0);
    ASSERT_EQ(Run({"inspect", plain}, &report), 0);
    EXPECT_TRUE(HasLine(report, "AgentTokenDecodes: yes")) << report;

    // The text and raw forms of one token conflict in either order, and an empty text is refused.
    // A token text also cannot be combined with a list given explicitly or with a list count of 2.
    const std::vector<std::vector<std::string>> mistakes = {
        {"--agent-token-text", "a", "--agent-token", "t"},
        {"--agent-token", "t", "--agent-token-text", "a"},
        {"--web-token-text", "w", "--web-token", "t"},
        {"--agent-token-text", ""},
        {"--agent-token-text", "a", "--update-list", stub},
        {"--web-token-text", "w", "--web-list", stub},
        {"--web-token-text", "w", "--list-count", "2"},
    };
    for (const auto& extra : mistakes) {
        std::vector<std::string> args = {"build", "--stub",          stub,
                                         "--out", Path("never.exe"), "--no-run-entry"};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(Run(args), 2) << testing::PrintToString(extra);
        EXPECT_NE(error_, "") << testing::PrintToString(extra);
    }
}

} // namespace
} // namespace zelkor
