// Program texts are UTF-8 on the NT family; the edges convert both ways.
#include <gtest/gtest.h>

#include <windows.h>

#include "util/system_text.h"

namespace zelkor {
namespace {

const Text kCyrillic = "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9"; // Дмитрий
const Text kHan = "\xE6\x95\xB0\xE6\x8D\xAE";                                      // 数据

TEST(SystemText, ProgramTextsRoundTripThroughWideUnits) {
    ASSERT_TRUE(UsesWideCalls());
    // Covers the empty text, plain ASCII, and multi-byte texts joined by a backslash; each must
    // come back byte for byte.
    for (const Text& text : {Text(), Text("C:\\Temp"), kCyrillic, kHan + "\\" + kCyrillic}) {
        const WideText wide(text);
        EXPECT_EQ(TextFromWide(wide), text);
    }
    // Two UTF-8 bytes become one wide unit.
    EXPECT_EQ(WideText(kCyrillic).Units()[0], wchar_t(0x0414));
}

TEST(SystemText, SingleByteTextsBecomeProgramTexts) {
    EXPECT_EQ(TextFromCodePage("J\xFCrgen", 1252), "J\xC3\xBCrgen");
    EXPECT_EQ(TextFromCodePage("\xC4\xEC\xE8\xF2\xF0\xE8\xE9", 1251), kCyrillic);
    // With CP_UTF8 as the code page, the bytes pass through unchanged.
    EXPECT_EQ(TextFromCodePage(kHan, CP_UTF8), kHan);
}

TEST(SystemText, PickedCallsReadNamesInAnyScript) {
    char base[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, base), 0u);
    const Text folder = Text(base) + kCyrillic + kHan;
    ASSERT_TRUE(PickCall(CreateDirectoryA, CreateDirectoryW)(SystemText(folder), nullptr));
    const DWORD attributes = PickCall(GetFileAttributesA, GetFileAttributesW)(SystemText(folder));
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // The ANSI call cannot name it: what the program did before.
    EXPECT_EQ(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES);
    // The removal matters because CreateDirectory fails on a folder that already exists, so a
    // folder left behind would fail the next run at the creation step.
    EXPECT_TRUE(PickCall(RemoveDirectoryA, RemoveDirectoryW)(SystemText(folder)));
}

} // namespace
} // namespace zelkor
