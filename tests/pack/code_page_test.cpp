#include <gtest/gtest.h>

#include <string>

#include "code_page.h"
#include "code_page_cases.h"

namespace zelkor {
namespace {

TEST(CodePage, Utf8BecomesTheCodePageAndOtherBytesPass) {
    fixtures::ExpectCodePageCases();
    std::string out, why;
    ASSERT_TRUE(ConvertUtf8Text("Vi\xE1\xBB\x87t", 1258, &out, &why)) << why;
    EXPECT_EQ(out, "Vi\xEA\xF2t"); // glibc writes ệ as ê and a combining dot
    ASSERT_FALSE(ConvertUtf8Text("ab\xD0\x96", 1252, &out, &why));
    EXPECT_EQ(why, "\"\xD0\x96\" (U+0416) has no form in Windows-1252");
    // Names and arguments come as UTF-8 on this system.
    ASSERT_TRUE(ConvertSystemText("\xC3\xA9", 1252, &out, &why));
    EXPECT_EQ(out, "\xE9");
}

TEST(CodePage, OnlySingleByteWindowsCodePagesAndUtf8AreNamed) {
    const struct {
        const char* name;
        unsigned number; // 0: refused
    } cases[] = {{"1252", 1252},   {"cp1250", 1250}, {"Windows-1258", 1258}, {"WINDOWS-874", 874},
                 {"CP1251", 1251}, {"932", 0},       {"65001", 65001},       {"1259", 0},
                 {"windows-", 0},  {"utf-8", 65001}, {"UTF8", 65001},        {"utf-16", 0},
                 {"", 0},          {"12520", 0}};
    for (const auto& c : cases) {
        unsigned number = 0;
        EXPECT_EQ(ParseCodePage(c.name, &number), c.number != 0) << c.name;
        if (c.number) {
            EXPECT_EQ(number, c.number) << c.name;
        }
    }
    EXPECT_EQ(CodePageName(1250), "Windows-1250");
    EXPECT_EQ(CodePageName(kUtf8CodePage), "UTF-8");
}

// Every character has a form in UTF-8; only bytes that are no UTF-8 are
// refused, so that a package never holds a name Windows cannot decode.
TEST(CodePage, Utf8HoldsEveryCharacterAndRefusesOtherBytes) {
    std::string out, why;
    const std::string mixed = "\xD0\x9F\xD1\x80\xD0\xB8 \xE6\x95\xB0 \xF0\x9F\x98\x80 caf\xC3\xA9";
    ASSERT_TRUE(ConvertUtf8Text(mixed, kUtf8CodePage, &out, &why)) << why;
    EXPECT_EQ(out, mixed);
    ASSERT_TRUE(ConvertSystemText(mixed, kUtf8CodePage, &out, &why)) << why;
    EXPECT_EQ(out, mixed);
    EXPECT_FALSE(ConvertUtf8Text("caf\xE9", kUtf8CodePage, &out, &why));
    EXPECT_EQ(why, "the text is not UTF-8 (at byte 3)");
    EXPECT_FALSE(ConvertUtf8Text("\xED\xA0\x80", kUtf8CodePage, &out, &why)); // a surrogate

    const CodePageTable table(kUtf8CodePage);
    EXPECT_EQ(table.ToUtf8(mixed), mixed);
    EXPECT_EQ(table.Quote("\xD0\x9F\"\x01\xE9\xC2\x85"), "\"\xD0\x9F\\x22\\x01\\xE9\\xC2\\x85\"");
}

// Windows takes names that differ in the case of any letter as one file.
TEST(CodePage, FileNameKeysFoldLettersOfTheCodePage) {
    const struct {
        unsigned codePage;
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {1252, "Readme.TXT", "README.txt", true},
        {1252, "\xC9t\xE9.txt", "\xE9T\xC9.TXT", true}, // Été, éTÉ
        {1252, "\x8A\xFF", "\x9A\x9F", true},           // Šÿ, šŸ
        {1252, "\xD7", "\xF7", false},                  // × and ÷ are no letters
        {1252, "e.txt", "\xE9.txt", false},
        {1251, "\xC6\xE4", "\xE6\xC4", true}, // Жд, жД
        {1251, "\xA8", "\xB8", true},         // Ё, ё
        {1250, "\xA3\xF3", "\xB3\xD3", true}, // Łó, łÓ
        {1253, "\xD9\xDC", "\xF9\xA2", true}, // Ωά, ωΆ
        {1252, "\x81", "\x81", true},         // undefined, itself
        {1252, "\x81", "\x8D", false},
        // Привет, ПРИВЕТ; Ёж, ёЖ; 数据 has no case; é and e differ.
        {65001, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
         "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2", true},
        {65001, "\xD0\x81\xD0\xB6", "\xD1\x91\xD0\x96", true},
        {65001, "\xE6\x95\xB0\xE6\x8D\xAE.bin", "\xE6\x95\xB0\xE6\x8D\xAE.BIN", true},
        {65001, "e.txt", "\xC3\xA9.txt", false},
        {65001, "\xE9", "\xC3\xA9", false}, // a byte that is no UTF-8 stands apart
    };
    for (const auto& c : cases) {
        const CodePageTable table(c.codePage);
        EXPECT_EQ(table.FileNameKey(c.a) == table.FileNameKey(c.b), c.same)
            << c.codePage << " " << c.a << " " << c.b;
    }
}

} // namespace
} // namespace zelkor
