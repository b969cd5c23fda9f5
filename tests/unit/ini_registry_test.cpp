/*
 * Tests how registry paths and raw values become roots, sub-keys and text, and the text scrambler.
 * Root names, long or short and in any case, map to the kReg constants, with the current user as
 * the fallback. SplitRegistryPath applies that mapping to a path's first part.
 * ConvertRegistryValue renders value bytes as text by type. The scrambler tests fix the marked
 * form (a 12-character marker, a key byte, then the scrambled bytes) and show that unscrambling
 * reads its key from the text.
 */
#include <gtest/gtest.h>

#include "util/ini_registry.h"
#include "util/scrambler.h"

namespace zelkor {
namespace {

using namespace std::string_literals;

TEST(IniRegistryTest, RootNamesLongOrShortInAnyCase) {
    struct Case {
        Text name;
        uint32_t root;
    };
    // Case is ignored but blanks are not: "HKLM " with a trailing space falls back to the current
    // user, like an unknown or empty name.
    const Case cases[] = {
        {"HKEY_CLASSES_ROOT", kRegClassesRoot},
        {"hkcr", kRegClassesRoot},
        {"HKEY_CURRENT_USER", kRegCurrentUser},
        {"HKCU", kRegCurrentUser},
        {"hkey_local_machine", kRegLocalMachine},
        {"HKLM", kRegLocalMachine},
        {"HKEY_USERS", kRegUsers},
        {"Hku", kRegUsers},
        {"HKEY_CURRENT_CONFIG", kRegCurrentConfig},
        {"HKCC", kRegCurrentConfig},
        {"HKEY_DYN_DATA", kRegDynData},
        {"HKDD", kRegDynData},
        {"HKXX", kRegCurrentUser},
        {"HKLM ", kRegCurrentUser},
        {"", kRegCurrentUser},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RegRootFromName(c.name), c.root);
    }
}

TEST(IniRegistryTest, SplitPathIntoRootAndSubKey) {
    struct Case {
        Text path;
        uint32_t root;
        Text subKey;
    };
    // Blanks and line ends around the whole path are trimmed. A leading HK part up to the first
    // backslash is taken as the root even when unknown, so "HKXX\A" keeps only "A". A path without
    // one is all sub-key under the current user.
    const Case cases[] = {
        {"HKLM\\Software\\X", kRegLocalMachine, "Software\\X"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", kRegLocalMachine,
         "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"},
        {"Software\\X", kRegCurrentUser, "Software\\X"},
        {"hkcu", kRegCurrentUser, ""},
        {"HKCR", kRegClassesRoot, ""},
        {"HKXX\\A", kRegCurrentUser, "A"},
        {"hku\\.DEFAULT\\x", kRegUsers, ".DEFAULT\\x"},
        {" \t HKLM\\Software\\X \r\n", kRegLocalMachine, "Software\\X"},
        {"HKLM\\", kRegLocalMachine, ""},
        // Only a leading "HK" names a root; elsewhere the whole path is a sub-key.
        {"Software\\HKLM\\X", kRegCurrentUser, "Software\\HKLM\\X"},
        {"", kRegCurrentUser, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const RegistryPath split = SplitRegistryPath(c.path);
        EXPECT_EQ(split.root, c.root);
        EXPECT_EQ(split.subKey, c.subKey);
    }
}

TEST(IniRegistryTest, RegistryValueConversionByType) {
    constexpr uint32_t kString = 1, kExpandString = 2, kBinary = 3, kQword = 11;
    struct Case {
        uint32_t type;
        Text data, expected;
    };
    // A four-byte DWORD is read low byte first: 01 02 00 00 is 1 + 2 × 256 = 513. Multi-strings
    // longer than two bytes end at their double NUL and show each inner NUL as "<0>", so an empty
    // string between two gives "<0><0>". Other types stop at the first NUL, which also cuts binary
    // and QWORD data.
    const Case cases[] = {
        {kRegDword, "\xFF\xFF\xFF\xFF"s, "4294967295"},
        {kRegDword, "\x01\x02\x00\x00"s, "513"},
        {kRegDword, "\0\0\0\0"s, "0"},
        // A DWORD of another size reads as bytes up to the first NUL.
        {kRegDword, "7\0\0"s, "7"},
        {kRegMultiString, "a\0b\0\0"s, "a<0>b"},
        {kRegMultiString, "one\0\0two\0\0\0"s, "one<0><0>two"},
        {kRegMultiString, "a\0\0"s, "a"},
        {kRegMultiString, "\0\0\0"s, ""},
        // Two bytes or fewer: the short form, up to the first NUL.
        {kRegMultiString, "a\0"s, "a"},
        {kRegMultiString, "ab"s, "ab"},
        {kString, "hello\0"s, "hello"},
        {kString, "no terminator"s, "no terminator"},
        {kString, ""s, ""},
        {kExpandString, "%TEMP%\\x\0"s, "%TEMP%\\x"},
        {kBinary, "ab\0cd"s, "ab"},
        {kQword, "\x05\0\0\0\0\0\0\0"s, "\x05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + IntToText(c.type) + " size " + IntToText(int64_t(c.data.size())));
        EXPECT_EQ(ConvertRegistryValue(c.type, c.data), c.expected);
    }
}

TEST(IniRegistryTest, WindowsVersionKeyNamesTheNtBranchOnNt) {
    EXPECT_EQ(WindowsVersionKeyFor(false),
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    EXPECT_EQ(WindowsVersionKeyFor(true),
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
}

TEST(ScramblerTest, KnownVector) {
    // Key 'A' (65): 'A' ^ (1 + 65), then 'B' ^ ((2 - 65) mod 256), then 'C' ^ (3 + 65).
    EXPECT_EQ(ScrambleTextWithKey("ABC", true, 'A'), "Scrambled=01A\x03\x83\x07"s);
    // Unscrambling takes the key from the byte after the marker, so the key argument is ignored: 0
    // here, 77 in the next test.
    EXPECT_EQ(ScrambleTextWithKey("Scrambled=01A\x03\x83\x07"s, false, 0), "ABC");
}

TEST(ScramblerTest, UnscramblingGivesAnyBytesBackWhateverTheKey) {
    Text allBytes;
    for (int i = 0; i < 256 * 3; ++i)
        allBytes += char(i * 7 + i / 256);
    const Text texts[] = {"", "x", "Hello, world", "\0\0\0"s, allBytes};
    // The keys include 0, 128 and 255, the edges of a byte.
    const uint8_t keys[] = {33, 34, 64, 121, 122, 0, 128, 255};
    for (const Text& text : texts) {
        for (uint8_t key : keys) {
            SCOPED_TRACE("size " + IntToText(int64_t(text.size())) + " key " + IntToText(key));
            const Text scrambled = ScrambleTextWithKey(text, true, key);
            // The output is always 13 bytes longer: the 12-character marker, the key byte, then
            // one scrambled byte per input byte.
            ASSERT_EQ(scrambled.size(), 13 + text.size());
            EXPECT_EQ(scrambled.substr(0, 12), "Scrambled=01");
            EXPECT_EQ(uint8_t(scrambled[12]), key);
            if (text.size() > 1) {
                EXPECT_NE(scrambled.substr(13), text);
            }
            EXPECT_EQ(ScrambleTextWithKey(scrambled, false, 77), text);
        }
    }
}

TEST(ScramblerTest, MarkedOrUnmarkedTextsThatNeedNoWorkStayUnchanged) {
    struct Case {
        Text text;
        bool scramble;
    };
    const Case cases[] = {
        // Already scrambled.
        {"Scrambled=01Axyz", true},
        {"Scrambled=01", true},
        // Not scrambled: no marker, a marker in another case or later on.
        {"plain text", false},
        {"", false},
        {"scrambled=01Axyz", false},
        {" Scrambled=01Axyz", false},
        {"Scrambled=0", false},
        // A bare marker carries no key.
        {"Scrambled=01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ScrambleTextWithKey(c.text, c.scramble, 'A'), c.text);
    }
    // A marker and key with nothing after them unscramble to an empty text, while scrambling an
    // empty text gives just the marker and the key.
    EXPECT_EQ(ScrambleTextWithKey("Scrambled=01A", false, 0), "");
    EXPECT_EQ(ScrambleTextWithKey("", true, 'Z'), "Scrambled=01Z");
}

} // namespace
} // namespace zelkor
