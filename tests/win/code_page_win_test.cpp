// The Windows build of zelkor-pack converts with the platform's own tables
// (MultiByteToWideChar, WideCharToMultiByte without best-fit stand-ins).
#include <gtest/gtest.h>

#include <windows.h>

#include "../pack/code_page_cases.h"
#include "code_page.h"

namespace zelkor {
namespace {

TEST(CodePageWin, Utf8BecomesTheCodePageWithoutStandIns) {
    fixtures::ExpectCodePageCases();
    std::string out, why;
    ASSERT_FALSE(ConvertUtf8Text("ab\xD0\x96", 1252, &out, &why));
    EXPECT_EQ(why, "\"\xD0\x96\" (U+0416) has no form in Windows-1252");
}

// Arguments and file names come in the ANSI code page here.
TEST(CodePageWin, SystemTextComesInTheAnsiCodePage) {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
    std::string out, why;
    ASSERT_TRUE(ConvertSystemText("Caf\xE9", 1252, &out, &why)) << why;
    EXPECT_EQ(out, "Caf\xE9");
    ASSERT_TRUE(ConvertSystemText("\xC9t\xE9 \x80", 1250, &out, &why)) << why;
    EXPECT_EQ(out, "\xC9t\xE9 \x80");
    EXPECT_FALSE(ConvertSystemText("\xC6", 1250, &out, &why)); // Æ
    EXPECT_NE(why.find("(U+00C6) has no form in Windows-1250"), std::string::npos) << why;
}

TEST(CodePageWin, FileNameKeysFoldWithThePlatformsTables) {
    const CodePageTable western(1252);
    EXPECT_EQ(western.FileNameKey("\xC9t\xE9"), western.FileNameKey("\xE9T\xC9"));
    EXPECT_NE(western.FileNameKey("e"), western.FileNameKey("\xE9"));
    const CodePageTable cyrillic(1251);
    EXPECT_EQ(cyrillic.FileNameKey("\xC6"), cyrillic.FileNameKey("\xE6"));
}

} // namespace
} // namespace zelkor
