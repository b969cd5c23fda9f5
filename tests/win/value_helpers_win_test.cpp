/*
 * Checks small Windows helpers against the system itself. It covers the standard folders and their
 * trailing backslash, developer mode set by the DVX variable and fixed for the run, the text of
 * the last system error, finding exported functions by library and name, the range of random
 * numbers, and the shape of date texts.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "util/dates.h"
#include "util/developer_mode.h"
#include "util/error_text.h"
#include "util/numbers.h"
#include "util/path_text.h"
#include "util/platform_folders.h"
#include "util/process_info.h"
#include "util/random_numbers.h"
#include "util/system_library.h"

namespace zelkor {
namespace {

bool EndsWithBackslash(const Text& text) {
    return !text.empty() && text.back() == '\\';
}

TEST(ValueHelpersWin, FoldersEndWithABackslashOnlyWhenAsked) {
    const struct {
        const char* name;
        Text (*folder)(bool);
    } folders[] = {
        {"program", ProgramDir},
        {"windows", WindowsDir},
        {"system", SystemDir},
        {"temp", TempDir},
    };
    for (const auto& f : folders) {
        const Text bare = f.folder(false);
        const Text trailing = f.folder(true);
        // More than two characters rules out an empty result or a bare drive such as C:.
        ASSERT_GT(bare.size(), 2u) << f.name;
        EXPECT_FALSE(EndsWithBackslash(bare)) << f.name << ": " << bare;
        EXPECT_EQ(trailing, bare + "\\") << f.name;
        const DWORD attributes = GetFileAttributesA(bare.c_str());
        EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << f.name << ": " << bare;
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY) << f.name;
    }
    // This holds only when the test program is named win_tests.exe.
    EXPECT_EQ(ProgramDir(true) + "win_tests.exe", ProgramPath());
    EXPECT_EQ(SetTrailingBackslash("C:\\", false), "C:");
    EXPECT_EQ(CollapseBackslashes("C:\\\\a\\\\", true), "C:\\a\\");
}

TEST(ValueHelpersWin, DeveloperModeFollowsDvxAndIsKeptForTheRun) {
    const struct {
        const char* value; // null: unset
        bool on;
    } cases[] = {
        {nullptr, false}, {"", false},     {"946", false},
        {"9470", false},  {" 947", false}, {"947", true},
    };
    // Only the exact text 947 turns the mode on; an empty value, another number, an extra digit or
    // a leading blank all leave it off.
    for (const auto& c : cases) {
        ASSERT_TRUE(SetEnvironmentVariableA("DVX", c.value));
        EXPECT_EQ(ReadDeveloperMode(), c.on) << (c.value ? c.value : "(unset)");
    }
    ASSERT_TRUE(SetEnvironmentVariableA("DVX", "947"));
    const bool decided = IsDeveloperMode();
    // The variable is flipped to the opposite of what was decided, so the answer would change if
    // IsDeveloperMode read the variable again.
    ASSERT_TRUE(SetEnvironmentVariableA("DVX", decided ? "0" : "947"));
    EXPECT_EQ(IsDeveloperMode(), decided);
    SetEnvironmentVariableA("DVX", nullptr);
}

TEST(ValueHelpersWin, LastErrorTextAndItsFallback) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    const Text notFound = LastErrorText();
    EXPECT_NE(notFound, "");
    // The message must not end in a line break or blank.
    EXPECT_GT(static_cast<unsigned char>(notFound.back()), ' ') << notFound;
    SetLastError(0x80004005u);
    // For this code, LastErrorText must give exactly what ErrorTextFor gives with an empty
    // fallback.
    EXPECT_EQ(LastErrorText(), ErrorTextFor(0x80004005u, ""));
}

TEST(ValueHelpersWin, GetProcFromLibraryFindsExports) {
    using TickCall = DWORD(WINAPI*)();
    void* entry = GetProcFromLibrary("kernel32.dll", "GetTickCount");
    ASSERT_NE(entry, nullptr);
    EXPECT_GT(reinterpret_cast<TickCall>(entry)(), 0u);
    EXPECT_NE(GetProcFromLibrary("shell32.dll", "ShellExecuteA"), nullptr);
    // The library stays loaded, so the address stays good.
    EXPECT_NE(GetModuleHandleA("shell32.dll"), nullptr);
    EXPECT_EQ(GetProcFromLibrary("kernel32.dll", "NoSuchFunctionAnywhere"), nullptr);
    // A missing export and a missing library both give null.
    EXPECT_EQ(GetProcFromLibrary("no_such_library_zelkor.dll", "Anything"), nullptr);
}

TEST(ValueHelpersWin, RandomNumbersAndDateTexts) {
    for (int i = 0; i < 200; ++i) {
        const Text text = RandomIntText(10000, 100000);
        // With both bounds allowed, every result has five or six digits.
        ASSERT_TRUE(text.size() == 5 || text.size() == 6) << text;
        const int64_t value = ParseRadix(text, 10);
        ASSERT_GE(value, 10000);
        ASSERT_LE(value, 100000);
    }
    SYSTEMTIME before;
    GetLocalTime(&before);
    const Text date = SystemDateDMY();
    const Text dateTime = SystemDateTimeDMY();
    // The text has eleven characters: the day in the first two and the four-digit year in the last
    // four.
    ASSERT_EQ(date.size(), 11u) << date;
    EXPECT_EQ(date.substr(0, 2), ZeroPad(before.wDay, 2)) << date;
    EXPECT_EQ(date.substr(7), ZeroPad(before.wYear, 4)) << date;
    // The date-time text is the date, two blanks, then eight more characters, 21 in all.
    EXPECT_EQ(dateTime.substr(0, 13), date + "  ") << dateTime;
    EXPECT_EQ(dateTime.size(), 21u) << dateTime;
}

} // namespace
} // namespace zelkor
