#include <gtest/gtest.h>

#include "test_folder.h"
#include "update/agent_clock.h"
#include "update/descriptor_files.h"
#include "update/ini_text.h"
#include "update/kept_descriptor.h"
#include "util/file_helpers.h"

namespace zelkor {
namespace {

class DescriptorFiles : public FolderTest {
  protected:
    DescriptorFiles() : FolderTest("descriptor_") {}
};

// What the builder writes, the platform's profile functions read the same.
TEST_F(DescriptorFiles, ProfileFunctionsReadWhatTheBuilderWrote) {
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
    IniText text("[Other]\r\nx=1\r\n");
    for (const auto& v : values)
        ASSERT_TRUE(text.Write("NewSetup", v.key, v.value));
    ASSERT_TRUE(WriteFileText(Path("Editor.info"), text.Content(), 0, false));
    ProfileIni file(Path("Editor.info"));
    for (const auto& v : values) {
        SCOPED_TRACE(v.key);
        EXPECT_EQ(file.Read("newsetup", v.key, "d"), text.Read("NewSetup", v.key, "d"));
        EXPECT_EQ(file.Read("NewSetup", v.key, "d"), v.value.substr(0, 10240));
    }
    EXPECT_EQ(file.Read("NewSetup", "Missing", "d"), "d");
    EXPECT_EQ(file.Read("Other", "x", "d"), "1");
}

TEST_F(DescriptorFiles, WritersOfAMissingDescriptorCreateIt) {
    InstalledUpdateDescriptor installed(Path("Editor.original"));
    EXPECT_EQ(installed.VersionOriginal(), 0);
    EXPECT_EQ(installed.FontName(), "Tahoma");
    EXPECT_TRUE(installed.SetReAskSecondsLast(3413887629));
    EXPECT_TRUE(installed.SetVersionOriginal(5));
    EXPECT_EQ(installed.ReAskSecondsLast(), 3413887629);
    EXPECT_EQ(installed.VersionOriginal(), 5);
    ProfileIni raw(Path("Editor.original"));
    EXPECT_EQ(raw.Read("OriginalSetup", "__ReAskSecondsLast", ""), "05-MAR-2008  14:07:09");
    // Nothing is cached: a change on disk is seen at the next read.
    raw.Write("OriginalSetup", "VersionOriginal", "3000000000");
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
    EXPECT_FALSE(FileExists(path + ".new"));
    const Text written = ReadFileText(path, 0, 0);
    EXPECT_EQ(ReadFileText(LastGoodCopyPath(path), 0, 0), written);

    const Text cut[] = {"", "[AutoUpdate]\r\ns21=Nothi", "[OriginalSe"};
    for (const Text& left : cut) {
        SCOPED_TRACE(left);
        ASSERT_TRUE(WriteFileText(path, left, 0, false));
        EXPECT_EQ(installed.VersionOriginal(), 4);
        EXPECT_EQ(installed.GetAUText("s21"), "Nothing new.");
        EXPECT_TRUE(installed.RecordInstalled(5, 0, false));
        EXPECT_EQ(installed.VersionOriginal(), 5);
        ProfileIni raw(path);
        EXPECT_EQ(raw.Read("OriginalSetup", "ProgramName", ""), "Editor");
        EXPECT_EQ(raw.Read("OriginalSetup", "ProbeSecondsLast", ""), "3413887629");
        EXPECT_EQ(raw.Read("AutoUpdate", "s21", ""), "Nothing new.");
        EXPECT_TRUE(installed.RecordInstalled(4, 0, false));
    }
}

TEST(AgentClockNow, FollowsTheLocalClock) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const int64_t expected =
        AgentClockOf({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond}, 0);
    const int64_t agentNow = AgentNow();
    EXPECT_GE(agentNow, expected);
    EXPECT_LE(agentNow, expected + 5);
    EXPECT_GT(agentNow, kAgentClockYear2000);
}

} // namespace
} // namespace zelkor
