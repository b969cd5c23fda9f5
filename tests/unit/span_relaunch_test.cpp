/*
 * Tests how a setup started from a spanned disk relaunches a copy of itself. The copy lives in a
 * SPAN_ folder under the temp path, with Y_ in front of its file name. It receives level 2, the
 * name of the first volume, and the original path as switches. These tests also check that the
 * copy's own switch parsers read those values back unchanged.
 */
#include <gtest/gtest.h>

#include "package/volume_names.h"
#include "setup/span_relaunch.h"
#include "util/switches.h"

namespace zelkor {
namespace {

// The copy's folder is the temp path plus SPAN_ and a number, and the copy's name is the original
// file name with Y_ in front. A trailing backslash on the folder is not doubled.
TEST(SpanRelaunch, CopyLiesInAFolderOfItsOwnUnderY_) {
    EXPECT_EQ(SpanCopyFolder("C:\\T\\", 4711), "C:\\T\\SPAN_4711");
    EXPECT_EQ(SpanCopyPath("C:\\T\\SPAN_123", "D:\\CD 1\\Setup.exe"),
              "C:\\T\\SPAN_123\\Y_Setup.exe");
    EXPECT_EQ(SpanCopyPath("C:\\T\\SPAN_123\\", "D:\\Setup.exe"), "C:\\T\\SPAN_123\\Y_Setup.exe");
}

// The caller's own switches come first, then /SpanCdLvl=2, then the first volume name (the
// executable path plus .001) and the original path, both quoted. The second half checks a round
// trip through QuotedCommandLine and ArgumentTextOf.
TEST(SpanRelaunch, ArgumentsNameLevelTwoVolumeOneAndTheOriginal) {
    const Text exe = "D:\\Disk One\\setup.exe";
    EXPECT_EQ(SpanRelaunchArgs("", exe),
              "/SpanCdLvl=2 /SpanDiskFName1=\"D:\\Disk One\\setup.exe.001\" "
              "/OriginExe=\"D:\\Disk One\\setup.exe\"");
    const Text args = SpanRelaunchArgs("/hide /lang=7", exe);
    EXPECT_EQ(args.substr(0, 19), "/hide /lang=7 /Span");

    // What the copy reads back from its own command line.
    const Text line = QuotedCommandLine("C:\\T\\S 1\\Y_setup.exe", args);
    EXPECT_EQ(line.substr(0, 24), "\"C:\\T\\S 1\\Y_setup.exe\" /");
    const Text seen = ArgumentTextOf(line, "C:\\T\\S 1\\Y_setup.exe");
    EXPECT_EQ(GetSwitchIntIn(seen, "/SpanCdLvl=", 1), 2);
    EXPECT_EQ(GetSwitchValueIn(seen, "/SpanDiskFName1="), SpannedFirstVolume(exe));
    EXPECT_EQ(GetSwitchValueIn(seen, "/OriginExe="), exe);
    EXPECT_TRUE(HasSwitchIn(seen, "/hide"));
}

TEST(SpanRelaunch, OwnLevelSwitchesGiveWayToTheCopysOwn) {
    // Read first, they would make the copy a level 1 again, without end.
    const Text exe = "D:\\setup.exe";
    const struct {
        const char* own;
        const char* kept;
    } cases[] = {
        {"/SpanCdLvl=abc /hide", "/hide"},
        {"/spancdlvl=1/hide", "/hide"},
        {"/a /SPANCDLVL= /SpanDiskFName1=\"E:\\x y\\v.001\" /b", "/a   /b"},
        {"/SpanDiskFName1=E:\\v.001", ""},
    };
    // Any inherited /SpanCdLvl= or /SpanDiskFName1= switch is cut out in any letter case, whatever
    // its value. The blanks around it are left in place, which is why "/a   /b" keeps three
    // blanks. The result is then trimmed after the new switches are added.
    for (const auto& c : cases) {
        const Text args = SpanRelaunchArgs(c.own, exe);
        EXPECT_EQ(args, TrimControl(Text(c.kept) + " " + SpanRelaunchArgs("", exe))) << c.own;
        EXPECT_EQ(GetSwitchIntIn(args, "/SpanCdLvl=", 1), 2) << c.own;
        EXPECT_EQ(GetSwitchValueIn(args, "/SpanDiskFName1="), "D:\\setup.exe.001") << c.own;
    }
}

} // namespace
} // namespace zelkor
