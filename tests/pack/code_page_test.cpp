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

TEST(CodePage, OnlySingleByteWindowsCodePagesAreNamed) {
    const struct {
        const char* name;
        unsigned number; // 0: refused
    } cases[] = {{"1252", 1252},       {"cp1250", 1250}, {"Windows-1258", 1258},
                 {"WINDOWS-874", 874}, {"CP1251", 1251}, {"932", 0},
                 {"65001", 0},         {"1259", 0},      {"windows-", 0},
                 {"utf-8", 0},         {"", 0},          {"12520", 0}};
    for (const auto& c : cases) {
        unsigned number = 0;
        EXPECT_EQ(ParseCodePage(c.name, &number), c.number != 0) << c.name;
        if (c.number) {
            EXPECT_EQ(number, c.number) << c.name;
        }
    }
    EXPECT_EQ(CodePageName(1250), "Windows-1250");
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
    };
    for (const auto& c : cases) {
        const CodePageTable table(c.codePage);
        EXPECT_EQ(table.FileNameKey(c.a) == table.FileNameKey(c.b), c.same)
            << c.codePage << " " << c.a << " " << c.b;
    }
}

} // namespace
} // namespace zelkor
