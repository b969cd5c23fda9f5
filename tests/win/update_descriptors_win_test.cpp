#include <gtest/gtest.h>

#include "test_folder.h"
#include "update/agent_clock.h"
#include "update/descriptor_files.h"
#include "update/ini_text.h"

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
