/*
 * Checks the update descriptors on a real Windows file system. It covers four things: the
 * builder's INI writer, the platform's profile functions and the agent's reader agree on each
 * value; a leading UTF-8 mark decides how a file is decoded; an installed descriptor is created
 * when missing and is read afresh at each call; and it is rebuilt from its last good copy after a
 * rewrite was cut short. A last test ties the agent's clock to local time. Each fixture test works
 * in its own fresh folder named descriptor_ plus the test's name.
 */
#include <gtest/gtest.h>

#include "test_folder.h"
#include "update/agent_clock.h"
#include "update/descriptor_files.h"
#include "update/ini_text.h"
#include "update/kept_descriptor.h"
#include "util/file_helpers.h"
#include "util/ini_registry.h"

namespace zelkor {
namespace {

class DescriptorFiles : public FolderTest {
  protected:
    DescriptorFiles() : FolderTest("descriptor_") {}
};

// What the builder writes, the platform's profile functions read the same,
// and so does the agent's reader of downloaded descriptors.
TEST_F(DescriptorFiles, ProfileFunctionsReadWhatTheBuilderWrote) {
    // The values cover blanks at both ends, both kinds of quotes, markup, an empty value, and one
    // value a character longer than the agent's reader returns.
    const struct {
        const char* key;
        Text value;
    } values[] = {
        {"Plain", "C:\\Program Files\\Editor"},
        {"Spaced", "  two blanks  "},
        {"Quoted", "\"quoted\""},
        {"Single", "'single'"},
        {"Markup", "<B>PROG_NAME</B> = new"},
        {"Empty", ""},
        {"Long", Text(10241, 'n')},
    };
    // The builder starts from text that already holds another section, so the writes must add
    // [NewSetup] and leave [Other] as it was.
    IniText text("[Other]\r\nx=1\r\n");
    for (const auto& v : values)
        ASSERT_TRUE(text.Write("NewSetup", v.key, v.value));
    ASSERT_TRUE(WriteFileText(Path("Editor.info"), text.Content(), 0, false));
    ProfileIni file(Path("Editor.info"));
    for (const auto& v : values) {
        SCOPED_TRACE(v.key);
        // The section is asked for in lower case, so section names must match regardless of case,
        // and what the platform reads must equal what the builder's own reader reads.
        EXPECT_EQ(IniReadText(Path("Editor.info"), "newsetup", v.key, "d"),
                  text.Read("NewSetup", v.key, "d"));
        // The agent's reader gives at most 10240 characters, so the 10241-character value comes
        // back one short and every other value comes back whole.
        EXPECT_EQ(file.Read("NewSetup", v.key, "d"), v.value.substr(0, 10240));
    }
    EXPECT_EQ(file.Read("NewSetup", "Missing", "d"), "d");
    EXPECT_EQ(file.Read("Other", "x", "d"), "1");
}

// A descriptor that begins with the UTF-8 mark reads as UTF-8 on any
// system, one without it in the system's code page (1252 here); a rewrite
// keeps the mark.
TEST_F(DescriptorFiles, TheMarkMakesADescriptorUtf8) {
    const Text privet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    ASSERT_TRUE(WriteFileText(
        Path("U.info"), "\xEF\xBB\xBF[NewSetup]\r\nProgramName=" + privet + "\r\n", 0, false));
    EXPECT_EQ(ProfileIni(Path("U.info")).Read("NewSetup", "ProgramName", ""), privet);
    // Without the mark, the byte after J is read in code page 1252 and comes back as two UTF-8
    // bytes.
    ASSERT_TRUE(WriteFileText(Path("A.info"), "[NewSetup]\r\nProgramName=J\xFCrgen\r\n", 0, false));
    EXPECT_EQ(ProfileIni(Path("A.info")).Read("NewSetup", "ProgramName", ""), "J\xC3\xBCrgen");

    ASSERT_TRUE(WriteFileText(Path("U.original"),
                              "\xEF\xBB\xBF[OriginalSetup]\r\nVersionOriginal=2\r\n[AutoUpdate]\r\n"
                              "s34=" +
                                  privet + "\r\n",
                              0, false));
    InstalledUpdateDescriptor installed(Path("U.original"));
    EXPECT_EQ(installed.GetAUText("s34", ""), privet);
    // The setter rewrites the file, and the check at the end shows the mark still opens it, right
    // before the first section's bracket.
    EXPECT_TRUE(installed.SetVersionOriginal(3));
    EXPECT_EQ(installed.VersionOriginal(), 3);
    EXPECT_EQ(installed.GetAUText("s34", ""), privet);
    EXPECT_EQ(ReadFileText(Path("U.original"), 4096, 0).compare(0, 4, "\xEF\xBB\xBF["), 0);
}

TEST_F(DescriptorFiles, WritersOfAMissingDescriptorCreateIt) {
    InstalledUpdateDescriptor installed(Path("Editor.original"));
    // A missing descriptor reads as version 0 with the Tahoma font.
    EXPECT_EQ(installed.VersionOriginal(), 0);
    EXPECT_EQ(installed.FontName(), "Tahoma");
    EXPECT_TRUE(installed.SetReAskSecondsLast(3413887629));
    EXPECT_TRUE(installed.SetVersionOriginal(5));
    EXPECT_EQ(installed.ReAskSecondsLast(), 3413887629);
    EXPECT_EQ(installed.VersionOriginal(), 5);
    ProfileIni raw(Path("Editor.original"));
    // The stamp is kept on disk as a date text, not as the count of seconds.
    EXPECT_EQ(raw.Read("OriginalSetup", "__ReAskSecondsLast", ""), "05-MAR-2008  14:07:09");
    // Nothing is cached: a change on disk is seen at the next read.
    raw.Write("OriginalSetup", "VersionOriginal", "3000000000");
    // 3000000000 does not fit in signed 32 bits and wraps: 3000000000 - 4294967296 = -1294967296.
    EXPECT_EQ(installed.VersionOriginal(), -1294967296);
}

// A kill while the file is rewritten in place leaves it empty or cut: the
// agent reads the last good copy then, and its next write makes the file
// whole again.
TEST_F(DescriptorFiles, ACutDescriptorIsReadAndMendedFromItsLastGoodCopy) {
    const Text path = Path("Editor.original");
    ASSERT_TRUE(WriteFileText(path,
                              "[OriginalSetup]\r\nVersionOriginal=4\r\nProgramName=Editor\r\n"
                              "[AutoUpdate]\r\ns21=Nothing new.\r\n",
                              0, false));
    InstalledUpdateDescriptor installed(path);
    EXPECT_TRUE(installed.SetProbeSecondsLast(3413887629));
    // A write leaves no .new file behind, and the last good copy equals the file as written.
    EXPECT_FALSE(FileExists(path + ".new"));
    const Text written = ReadFileText(path, 0, 0);
    EXPECT_EQ(ReadFileText(LastGoodCopyPath(path), 0, 0), written);

    // The cases are an empty file, a file cut inside a value after losing its first section, and a
    // file cut inside a section name.
    const Text cut[] = {"", "[AutoUpdate]\r\ns21=Nothi", "[OriginalSe"};
    for (const Text& left : cut) {
        SCOPED_TRACE(left);
        ASSERT_TRUE(WriteFileText(path, left, 0, false));
        EXPECT_EQ(installed.VersionOriginal(), 4);
        EXPECT_EQ(installed.GetAUText("s21"), "Nothing new.");
        // This write comes back with every value the cut removed besides the new version, as the
        // raw reads below check.
        EXPECT_TRUE(installed.RecordInstalled(5, 0, false));
        EXPECT_EQ(installed.VersionOriginal(), 5);
        ProfileIni raw(path);
        EXPECT_EQ(raw.Read("OriginalSetup", "ProgramName", ""), "Editor");
        EXPECT_EQ(raw.Read("OriginalSetup", "ProbeSecondsLast", ""), "3413887629");
        EXPECT_EQ(raw.Read("AutoUpdate", "s21", ""), "Nothing new.");
        // Version 4 is written back so that the next case starts from a last good copy holding
        // version 4.
        EXPECT_TRUE(installed.RecordInstalled(4, 0, false));
    }
}

TEST(AgentClockNow, FollowsTheLocalClock) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Local time is read before AgentNow, so AgentNow can only be equal or later; 5 seconds leave
    // room for a slow run.
    const int64_t expected =
        AgentClockOf({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}, 0);
    const int64_t agentNow = AgentNow();
    EXPECT_GE(agentNow, expected);
    EXPECT_LE(agentNow, expected + 5);
    EXPECT_GT(agentNow, kAgentClockYear2000);
}

} // namespace
} // namespace zelkor
