// UTF-8 texts and what they become in a code page: the same table for the
// native build (iconv) and the Windows build (the platform's tables).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "code_page.h"

namespace zelkor {
namespace fixtures {

struct CodePageCase {
    unsigned codePage;
    const char* text;
    const char* stored; // null: refused
};

const CodePageCase kCodePageCases[] = {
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
    {1258, "\xC6\xA1", "\xF5"},
    {1252, "\xD0\x96", nullptr},
    {1251, "\xC3\xA9", nullptr},
    // A best fit would make these "A" and "-": a stand-in is no answer.
    {1252, "\xC4\x80", nullptr},
    {1251, "\xE2\x80\x93\xC3\xA9", nullptr},
    // A letter and its combining accent, as some systems name files.
    {1252, "Cafe\xCC\x81", nullptr},
    {1252, "\xF0\x9F\x98\x80", nullptr},
};

// Every case of the table through ConvertUtf8Text.
inline void ExpectCodePageCases() {
    for (const auto& c : kCodePageCases) {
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
}

} // namespace fixtures
} // namespace zelkor
