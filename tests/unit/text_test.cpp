/*
 * Checks the byte-string helpers of util/text.h mostly through tables of cases, where each row
 * goes to the helper and is compared with its expected result, and SCOPED_TRACE names the row that
 * fails. Search results are 1-based positions with 0 for no match. The case-insensitive variants
 * fold only the ASCII letters.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "util/text.h"

namespace zelkor {
namespace {

using namespace std::string_literals;

// Replaced text is never searched again, and matches are taken left to right without overlap. So
// "aaa" with "aa" for each "a" gives six a's, and "aaa" with "x" for "aa" gives "xa" because a
// second match would reuse the middle a. An empty old text replaces nothing, and NUL bytes match
// like any other byte.
TEST(TextTest, ReplaceAllMakesOneLeftToRightPassWithoutOverlaps) {
    struct Case {
        Text text, oldText, newText;
        bool ignoreCase;
        Text expected;
    };
    const Case cases[] = {
        {"aaa", "a", "aa", false, "aaaaaa"},
        {"ab", "a", "ba", false, "bab"},
        {"aaaa", "aa", "b", false, "bb"},
        {"aaa", "aa", "x", false, "xa"},
        {"abab", "ab", "", false, ""},
        {"abc", "", "x", false, "abc"},
        {"abc", "z", "x", false, "abc"},
        {"aXbxc", "x", "-", false, "aXb-c"},
        {"aXbxc", "x", "-", true, "a-b-c"},
        {"AbcABC", "b", "_", true, "A_cA_C"},
        {"one TWO two", "two", "2", true, "one 2 2"},
        {"a\0b\0"s, "\0"s, "|", false, "a|b|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.oldText);
        Text result = c.ignoreCase ? ReplaceAllIgnoreCase(c.text, c.oldText, c.newText)
                                   : ReplaceAll(c.text, c.oldText, c.newText);
        EXPECT_EQ(result, c.expected);
    }
}

// Only ASCII letters change case and bytes above 127 stay as they are, so PosIgnoreCase finds the
// byte 0xC4 at position 2 instead of matching the first byte.
TEST(TextTest, CaseFoldingTouchesAsciiLettersOnly) {
    EXPECT_EQ(UpperCaseAscii("az AZ 09 {@`} \xE4\xF6"), "AZ AZ 09 {@`} \xE4\xF6");
    EXPECT_TRUE(SameTextIgnoreCase("Setup.EXE", "setup.exe"));
    EXPECT_FALSE(SameTextIgnoreCase("\xE4", "\xC4"));
    EXPECT_FALSE(SameTextIgnoreCase("ab", "abc"));
    EXPECT_EQ(PosIgnoreCase("\xC4", "\xE4\xC4"), 2);
}

// An empty search text gives 0, and so does one longer than the text.
TEST(TextTest, PosIgnoreCaseFindsTheFirstOccurrence) {
    EXPECT_EQ(PosIgnoreCase("BC", "abcabc"), 2);
    EXPECT_EQ(PosIgnoreCase("abc", "xxABC"), 3);
    EXPECT_EQ(PosIgnoreCase("", "abc"), 0);
    EXPECT_EQ(PosIgnoreCase("x", "abc"), 0);
    EXPECT_EQ(PosIgnoreCase("abcd", "abc"), 0);
}

// start is 1-based too, and the result counts from the beginning of the whole text: "bc" from 3 in
// "abcabc" is found at 5. A start below 1, or past the last place where a match could begin, gives
// 0, and so does an empty search text.
TEST(TextTest, PosFromSearchesFromStartAndReportsWholeTextPositions) {
    struct Case {
        Text sub, text;
        int start, expected;
    };
    const Case cases[] = {
        {"bc", "abcabc", 1, 2},
        {"bc", "abcabc", 2, 2},
        {"bc", "abcabc", 3, 5},
        {"bc", "abcabc", 6, 0},
        {"bc", "abcabc", 7, 0},
        {"bc", "abcabc", 100, 0},
        {"bc", "abcabc", 0, 0},
        {"bc", "abcabc", -5, 0},
        {"", "abc", 1, 0},
        {"", "", 1, 0},
        // The scan ends at the first NUL from the start on.
        {"b", "ab\0b"s, 1, 2},
        {"c", "ab\0c"s, 1, 0},
        {"b\0c"s, "ab\0c"s, 1, 0},
        {"c", "ab\0c"s, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub + " in " + c.text + " from " + IntToText(c.start));
        EXPECT_EQ(PosFrom(c.sub, c.text, c.start), c.expected);
    }
    // The case-insensitive form keeps the same start and NUL rules: in "xabc\0BC" the NUL at
    // position 5 ends the scan before "BC".
    EXPECT_EQ(PosFromIgnoreCase("bc", "xABCabc", 4), 6);
    EXPECT_EQ(PosFromIgnoreCase("BC", "xabc\0BC"s, 4), 0);
    // PosFrom itself matches case exactly.
    EXPECT_EQ(PosFrom("BC", "xabc", 1), 0);
}

// LastPos returns where the last match begins and allows overlaps, so "aa" in "aaa" gives 2.
TEST(TextTest, LastPosAndPosFromEnd) {
    EXPECT_EQ(LastPos("bc", "abcabc"), 5);
    EXPECT_EQ(LastPos("aa", "aaa"), 2);
    EXPECT_EQ(LastPos("abc", "abc"), 1);
    EXPECT_EQ(LastPos("\\", "C:\\dir\\file"), 7);
    EXPECT_EQ(LastPos("BC", "abcabc"), 0);
    EXPECT_EQ(LastPos("", "abc"), 0);
    EXPECT_EQ(LastPos("abcd", "abc"), 0);

    // PosFromEndIgnoreCase counts from the end to the match's last character. In "exe.txt" the
    // match ends at character 3 of 7, which is 7 - 3 + 1 = 5 from the end, and a suffix match
    // gives 1.
    EXPECT_EQ(PosFromEndIgnoreCase(".EXE", "c:\\setup.exe"), 1);
    EXPECT_EQ(PosFromEndIgnoreCase("exe", "exe.txt"), 5);
    EXPECT_EQ(PosFromEndIgnoreCase("", "abc"), 0);
    EXPECT_EQ(PosFromEndIgnoreCase("z", "abc"), 0);
}

// Only the first separator splits. With no separator, or an empty one, the before part is empty
// and the after part is the whole text.
TEST(TextTest, TextBeforeAndAfterTheFirstSeparator) {
    struct Case {
        Text text, sep, before, after;
    };
    const Case cases[] = {
        {"a=b=c", "=", "a", "b=c"}, {"key::value", "::", "key", "value"},
        {"=v", "=", "", "v"},       {"k=", "=", "k", ""},
        {"abc", "=", "", "abc"},    {"abc", "", "", "abc"},
        {"", "=", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at " + c.sep);
        EXPECT_EQ(TextBefore(c.text, c.sep), c.before);
        EXPECT_EQ(TextAfter(c.text, c.sep), c.after);
    }
}

// Without force the character is stripped only when it sits at both ends, again and again unless
// once is set, and a single "|" counts as both ends. With force a lone end is stripped as well, so
// "a||" loses both trailing bars.
TEST(TextTest, StripEnclosingAndUnquote) {
    struct Case {
        Text text;
        char ch;
        bool force, once;
        Text expected;
    };
    const Case cases[] = {
        {"||a||", '|', false, false, "a"},
        {"||a||", '|', false, true, "|a|"},
        {"|a", '|', false, false, "|a"},
        {"a|", '|', false, false, "a|"},
        {"|a", '|', true, false, "a"},
        {"a||", '|', true, false, "a"},
        {"|", '|', false, false, ""},
        {"||", '|', false, false, ""},
        {"||", '|', false, true, ""},
        {"|||", '|', false, true, "|"},
        {"|  text  |", '|', false, true, "  text  "},
        {"a", '|', true, false, "a"},
        {"", '|', true, false, ""},
        {"ab", '|', true, true, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StripEnclosing(c.text, c.ch, c.force, c.once), c.expected);
    }
    // Unquote strips double quotes the same way: both pairs go from the doubled quotes, and an
    // unbalanced quote stays unless force is set.
    EXPECT_EQ(Unquote("\"\"C:\\A B\"\"", false), "C:\\A B");
    EXPECT_EQ(Unquote("\"C:\\A B", false), "\"C:\\A B");
    EXPECT_EQ(Unquote("\"C:\\A B", true), "C:\\A B");
    EXPECT_EQ(Unquote("\"", false), "");
}

// The part comes first and the text second. An empty part never starts a text but always ends one,
// even an empty text.
TEST(TextTest, StartsWithAndEndsWith) {
    struct Case {
        Text part, text;
        bool ignoreCase, starts, ends;
    };
    const Case cases[] = {
        {"", "abc", false, false, true},      {"", "", false, false, true},
        {"abc", "abc", false, true, true},    {"ab", "abc", false, true, false},
        {"bc", "abc", false, false, true},    {"AB", "abc", false, false, false},
        {"AB", "abc", true, true, false},     {"BC", "abc", true, false, true},
        {"abcd", "bcd", false, false, false}, {"abcd", "bcd", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part + " / " + c.text);
        EXPECT_EQ(StartsWith(c.part, c.text, c.ignoreCase), c.starts);
        EXPECT_EQ(EndsWith(c.part, c.text, c.ignoreCase), c.ends);
    }
}

// Only bytes 0 to 32 are trimmed, NUL included, while 0x7F and bytes above 127 stay at both ends.
TEST(TextTest, TrimmingRemovesControlBytesAndSpacesOnly) {
    EXPECT_EQ(TrimControl(" \t\r\n\x01 a b \x1F\x20"), "a b");
    EXPECT_EQ(TrimControl("\x7F"
                          "a\x7F"),
              "\x7F"
              "a\x7F");
    EXPECT_EQ(TrimControl("\xA0"
                          "a\xFF"),
              "\xA0"
              "a\xFF");
    EXPECT_EQ(TrimControl(" \0 "s), "");
    EXPECT_EQ(TrimControl(""), "");

    // SameTextTrimmed trims both sides and then compares ignoring ASCII case, so inner spaces
    // still count.
    EXPECT_TRUE(SameTextTrimmed(" \tSetup\r\n", "sETUP"));
    EXPECT_TRUE(SameTextTrimmed("", " \t "));
    EXPECT_FALSE(SameTextTrimmed("a b", "ab"));
    EXPECT_FALSE(SameTextTrimmed("\xA0"
                                 "a",
                                 "a"));
}

// When the width is at or below the text's length, including zero or a negative width, the text
// comes back unchanged.
TEST(TextTest, PadLeft) {
    EXPECT_EQ(PadLeft("7", 3, '0'), "007");
    EXPECT_EQ(PadLeft("123", 3, '0'), "123");
    EXPECT_EQ(PadLeft("1234", 3, '0'), "1234");
    EXPECT_EQ(PadLeft("", 2, ' '), "  ");
    EXPECT_EQ(PadLeft("ab", 0, 'x'), "ab");
    EXPECT_EQ(PadLeft("ab", -1, 'x'), "ab");
}

// The int64_t and uint64_t extremes check that the sign and the full digit count come through.
TEST(TextTest, IntegersAsDecimalText) {
    struct Case {
        int64_t value;
        Text expected;
    };
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {1000, "1000"},
        {-4096, "-4096"},
        {INT64_MAX, "9223372036854775807"},
        {INT64_MIN, "-9223372036854775808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IntToText(c.value), c.expected);
    EXPECT_EQ(UIntToText(0), "0");
    EXPECT_EQ(UIntToText(4294967295u), "4294967295");
    EXPECT_EQ(UIntToText(UINT64_MAX), "18446744073709551615");
}

// Places are filled in order from the first count texts, and an inserted text is not scanned
// again, so an inserted "50%" keeps its percent sign. Once the texts run out, the remaining '%'
// stay as they are, and count 0 with a null array leaves the pattern unchanged.
TEST(FillPattern, EachPercentTakesTheNextTextInOrder) {
    const Text path = "C:\\A\\X_app.exe";
    const Text empty;
    const Text percent = "50%";
    const Text* const two[] = {&path, &percent};
    const Text* const one[] = {&empty};
    const struct {
        const char* pattern;
        const Text* const* texts;
        int count;
        const char* line;
    } cases[] = {
        {"WinExec: %", two, 1, "WinExec: C:\\A\\X_app.exe"},
        {"to: % - :%:", two, 2, "to: C:\\A\\X_app.exe - :50%:"},
        // A '%' inside a text is not taken for another place.
        {"%%", two, 2, "C:\\A\\X_app.exe50%"},
        {"(%)", one, 1, "()"},
        // More places than texts: the rest stay.
        {"% and %", one, 1, " and %"},
        {"no place", two, 2, "no place"},
        {"", nullptr, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillPattern(c.pattern, c.texts, c.count), c.line) << c.pattern;
}

} // namespace
} // namespace zelkor
