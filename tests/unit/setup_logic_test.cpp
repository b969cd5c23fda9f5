/*
 * Tests pure helpers of the setup stage. They cover the temporary folder name and run tag, cutting
 * a switch out of a command line, and building the engine path and arguments. They also cover
 * megabyte formatting, the free-space question, choosing another temp drive, and the rule for
 * removing a shortcut. Each helper takes plain values and returns text or a choice, so every case
 * is one call compared with an exact result.
 */
#include <gtest/gtest.h>

#include "setup/setup_logic.h"
#include "util/numbers.h"

namespace zelkor {
namespace {

// The low 16 bits name the folder: 0x12345678 keeps 0x5678, which is 22136, and 0xFFFF0000 keeps
// 0. RunTag prints the full unsigned 32-bit value after an underscore.
TEST(SetupLogic, FolderNameAndRunTag) {
    // Only the time-of-day half of the DOS stamp names the folder.
    EXPECT_EQ(SetupFolderName("C:\\T\\", 0x12345678u), "C:\\T\\SETUP_22136");
    EXPECT_EQ(SetupFolderName("C:\\T\\", 0xFFFF0000u), "C:\\T\\SETUP_0");
    EXPECT_EQ(RunTag(77), "_77");
    EXPECT_EQ(RunTag(4294967295ul), "_4294967295");
}

// The match is case-sensitive and only the first occurrence is cut. The cut runs from the name up
// to, but not including, the next slash, or to the end of the line. An empty name or no match
// returns the line unchanged.
TEST(SetupLogic, RemoveSwitchTakesTheFirstExactOccurrenceUpToTheNextSlash) {
    const struct {
        const char* line;
        const char* name;
        const char* expected;
    } cases[] = {
        {"a /SpanCdLvl=2 /x", "/SpanCdLvl=", "a /x"},
        {"a /SpanCdLvl=2", "/SpanCdLvl=", "a "},
        {"/SpanCdLvl=1 /SpanCdLvl=2", "/SpanCdLvl=", "/SpanCdLvl=2"},
        {"a /spancdlvl=2 /x", "/SpanCdLvl=", "a /spancdlvl=2 /x"},
        {"a /x", "/SpanCdLvl=", "a /x"},
        {"a /x", "", "a /x"},
        {"", "/x", ""},
        // A value holding a slash ends at it.
        {"/SpanDiskFName1=C:/a/b.001 /S", "/SpanDiskFName1=", "/a/b.001 /S"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemoveSwitch(c.line, c.name), c.expected) << c.line << " - " << c.name;
}

// The run entry is trimmed. A * ends the file name, which may contain blanks, and whatever follows
// it becomes arguments placed after the extra text. /TH_ID and /OriginExe come next, and
// /OriginExe is left out when the extra text already has one. A trailing backslash on the folder
// is not doubled, and an empty folder gives \setup.exe.
TEST(SetupLogic, EngineCommandLine) {
    const struct {
        const char* folder;
        const char* runEntry;
        const char* extra;
        bool agent;
        const char* path;
        const char* arguments;
    } cases[] = {
        {"C:\\T\\S", "setup.exe", "", false, "C:\\T\\S\\setup.exe",
         "/TH_ID=_7 /OriginExe=\"C:\\d\\i.exe\""},
        {"C:\\T\\S\\", " setup.exe * /S ", "/hide", false, "C:\\T\\S\\setup.exe",
         "/hide /S /TH_ID=_7 /OriginExe=\"C:\\d\\i.exe\""},
        {"C:\\T\\S", "setup.exe*", "", true, "C:\\T\\S\\setup.exe",
         "/TH_ID=_7 /OriginExe=\"C:\\d\\i.exe\" /AutoUpdateProg"},
        {"C:\\T\\S", "setup.exe", "/OriginExe=\"x\"", false, "C:\\T\\S\\setup.exe",
         "/OriginExe=\"x\" /TH_ID=_7"},
        {"", "setup.exe", "", false, "\\setup.exe", "/TH_ID=_7 /OriginExe=\"C:\\d\\i.exe\""},
        // The engine's own file name with a blank.
        {"C:\\T\\S", "my setup.exe* /S", "", false, "C:\\T\\S\\my setup.exe",
         "/S /TH_ID=_7 /OriginExe=\"C:\\d\\i.exe\""},
    };
    for (const auto& c : cases) {
        const EngineLaunch launch =
            BuildEngineCommandLine(c.folder, c.runEntry, c.extra, "_7", "C:\\d\\i.exe", c.agent);
        EXPECT_EQ(launch.enginePath, c.path) << c.runEntry;
        EXPECT_EQ(launch.arguments, c.arguments) << c.runEntry;
    }
}

// The value is bytes divided by 1048576. Below 1 MB it shows three decimals, so 1048575 rounds up
// to 1.000. From 1 to 10 it shows two decimals, and above 10 it shows one, so 2278672 gives 2.17.
// Negative input shows as 0.000.
TEST(SetupLogic, MegabytesKeepThreeSignificantPlaces) {
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {0, "0.000"},       {-5, "0.000"},     {524288, "0.500"},
        {1048575, "1.000"}, {1048576, "1.00"}, {10485760, "10.00"},
        {11010048, "10.5"}, {2278672, "2.17"}, {1073741824, "1024.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMegabytes(c.bytes), c.text) << c.bytes;
}

// The question is made of the ask text, or the low-space text when free bytes do not exceed the
// need, followed by the required, available and continue texts. The drive is the first two
// characters of the temp path in upper case. With no low space and no ask, the result is empty,
// and all-empty texts also give an empty question.
TEST(SetupLogic, SpaceQuestion) {
    SpaceQuestionTexts texts;
    texts.askBeforeExtract = "ask <DRIVE>|";
    texts.limitedSpace = "low <DRIVE>|";
    texts.required = "need <SPACE_REQ>|";
    texts.available = "free <SPACE_AVAIL>|";
    texts.continueSetup = "go?";
    const double mb = 1048576;
    const struct {
        bool ask;
        double need;
        double freeBytes;
        const char* question;
    } cases[] = {
        {false, mb, 2 * mb, ""},
        {true, mb, 2 * mb, "ask D:|need 1.00|free 2.00|go?"},
        // Too little room asks even when no question was wanted.
        {false, 2 * mb, 2 * mb, "low D:|need 2.00|free 2.00|go?"},
        {true, 3 * mb, 2 * mb, "low D:|need 3.00|free 2.00|go?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpaceQuestion(texts, c.ask, "d:\\temp", c.need, c.freeBytes), c.question)
            << c.ask << " " << c.need;
    EXPECT_EQ(SpaceQuestion(texts, true, "", mb, 2 * mb), "ask |need 1.00|free 2.00|go?");
    SpaceQuestionTexts none;
    EXPECT_EQ(SpaceQuestion(none, true, "d:\\", mb, 2 * mb), "");
}

// The result is the letter with the most free space among C, D and E, taking the first on a tie.
// It is 0 when that drive is already the temp drive, compared without case, and an empty temp path
// counts as C.
TEST(SetupLogic, AltTempDriveIsTheRoomiestOtherDrive) {
    const struct {
        double c, d, e;
        const char* temp;
        char drive;
    } cases[] = {
        {10, 20, 5, "C:\\T\\", 'D'},
        {10, 20, 5, "d:\\temp\\", 0}, // the roomiest is where the run already is
        {10, 20, 5, "", 'D'},
        {30, 20, 5, "", 0}, // an empty temp folder counts as drive C
        {0, 0, 0, "C:\\", 0},
        {0, 7, 7, "C:\\", 'D'}, // the first on a tie
        {0, 0, 1, "C:\\", 'E'},
        {5, 0, 0, "E:\\", 'C'},
    };
    for (const auto& c : cases) {
        const double freeSpace[kAltTempDriveCount] = {c.c, c.d, c.e};
        EXPECT_EQ(ChooseAltTempDrive(freeSpace, c.temp), c.drive) << c.temp << " " << c.c;
    }
}

// Only the exact text "1" together with a non-empty link path removes the shortcut. Padding,
// leading zeros and words do not count.
TEST(SetupLogic, ShortcutRemovedOnlyForFlagOneAndARecordedLink) {
    const struct {
        const char* flag;
        const char* link;
        bool removed;
    } cases[] = {
        {"1", "C:\\a.lnk", true},   {"0", "C:\\a.lnk", false},  {"", "C:\\a.lnk", false},
        {" 1", "C:\\a.lnk", false}, {"01", "C:\\a.lnk", false}, {"true", "C:\\a.lnk", false},
        {"1", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RemovesShortcut(c.flag, c.link), c.removed) << c.flag << "|" << c.link;
    EXPECT_STREQ(kShortcutRules[0].linkKey, "StartUpLink");
    EXPECT_STREQ(kShortcutRules[1].removeKey, "RemoveCheckForNewUpdateShortcut");
}

} // namespace
} // namespace zelkor
