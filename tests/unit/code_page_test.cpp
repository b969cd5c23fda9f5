#include <gtest/gtest.h>

#include <string>

#include "code_page.h"

namespace zelkor {
namespace {

TEST(CodePage, Utf8BecomesTheCodePageAndOtherBytesPass) {
    const struct {
        unsigned codePage;
        const char* text;
        const char* stored; // null: refused
    } cases[] = {
        {1252, "Caf\xC3\xA9 M\xC3\xBCnster", "Caf\xE9 M\xFCnster"},
        {1252, "My \xC3\x84pp \xE2\x82\xAC \xE2\x80\x93", "My \xC4pp \x80 \x96"},
        {1252, "plain ascii", "plain ascii"},
        // Already in a code page, or broken UTF-8: stored as given.
        {1252, "Caf\xE9", "Caf\xE9"},
        {1252, "\xC0\xAF overlong", "\xC0\xAF overlong"},
        {1251, "\xD0\x96\xD0\xB4", "\xC6\xE4"},
        {1250,
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "\xA3\xF3"
         "d\x9F"},
        {1253, "\xCE\xA9", "\xD9"},
        {874, "\xE0\xB8\x81", "\xA1"},
        {1258, "Vi\xE1\xBB\x87t", "Vi\xEA\xF2t"}, // ệ: ê and a combining dot
        {1258, "\xC6\xA1", "\xF5"},
        {1252, "\xD0\x96", nullptr},
        {1251, "\xC3\xA9", nullptr},
        // A letter and its combining accent, as some systems name files.
        {1252, "Cafe\xCC\x81", nullptr},
        {1252, "\xF0\x9F\x98\x80", nullptr},
    };
    for (const auto& c : cases) {
        std::string out = "untouched", why;
        const bool converted = ConvertUtf8Text(c.text, c.codePage, &out, &why);
        ASSERT_EQ(converted, c.stored != nullptr) << c.text << " " << why;
        if (converted) {
            EXPECT_EQ(out, c.stored) << c.text;
        } else {
            EXPECT_NE(why.find("has no form in Windows-" + std::to_string(c.codePage)),
                      std::string::npos)
                << why;
        }
    }
    std::string out, why;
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
