/*
 * Checks the path helpers against the real file system in folders under FolderTest's folder_. It
 * shows that names in several scripts survive create, write, read, list, move, copy and remove,
 * and that paths longer than MAX_PATH are handled whole. It also checks that a path the code page
 * cannot hold is handed to an ANSI program in a form it can open.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "test_folder.h"
#include "util/file_helpers.h"
#include "util/path_calls.h"
#include "util/process_info.h"
#include "util/system_text.h"

namespace zelkor {
namespace {

// "Дмитрий", "用户" and "Été" in UTF-8, the program's texts on Wine's NT.
const Text kCyrillic = "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9";
const Text kChinese = "\xE7\x94\xA8\xE6\x88\xB7";
const Text kAccented = "\xC3\x89t\xC3\xA9";

class PathCallsWinTest : public FolderTest {
  protected:
    PathCallsWinTest() : FolderTest("pc_") {}
};

TEST_F(PathCallsWinTest, NamesInAnyScriptRoundTrip) {
    // The round trips below depend on the wide calls, since the ANSI calls could not carry these
    // names.
    ASSERT_TRUE(UsesWideCalls());
    for (const Text& name : {kCyrillic, kChinese, kAccented}) {
        SCOPED_TRACE(name);
        const Text folder = Path(name);
        ASSERT_TRUE(CreateFolderPath(folder));
        EXPECT_TRUE(FolderExists(folder));
        const Text file = folder + "\\" + name + ".txt";
        ASSERT_TRUE(WriteFileText(file, "data", 0, FileWrite::CreateNew));
        EXPECT_EQ(ReadFileText(file, 0, 0), "data");
        EXPECT_EQ(FileSizeByName(file), 4);
        FolderListing listing(folder + "\\*.txt");
        ASSERT_TRUE(listing);
        EXPECT_EQ(listing.Name(), name + ".txt");
        // The folder holds only one .txt file, so the listing has exactly that name and no further
        // entry.
        EXPECT_FALSE(listing.Next());
        const Text moved = folder + "\\" + name + "2.txt";
        ASSERT_TRUE(MovePath(file, moved));
        // With overwriting refused, the first copy recreates file after the move, and the second
        // must fail because file now exists.
        ASSERT_TRUE(CopyPath(moved, file, true));
        EXPECT_FALSE(CopyPath(moved, file, true)) << "replaced an existing file";
        // Removes the folder with its contents; the attributes query then confirms it is gone.
        EXPECT_TRUE(RemoveDirTree(folder, true));
        EXPECT_EQ(PathAttributes(folder), INVALID_FILE_ATTRIBUTES);
    }
}

TEST_F(PathCallsWinTest, PathsBeyondMaxPathAreTakenWhole) {
    // Six folders of 60 characters: the file's path is over 370.
    Text folder = folder_;
    for (int i = 0; i < 6; ++i)
        folder += "\\" + Text(1, char('a' + i)) + Text(59, 'x');
    ASSERT_TRUE(ForceDirectories(folder));
    const Text file = folder + "\\deep.txt";
    ASSERT_GT(file.size(), 370u);
    ASSERT_TRUE(WriteFileText(file, "deep", 0, FileWrite::CreateNew));
    EXPECT_TRUE(FileExists(file));
    EXPECT_EQ(ReadFileText(file, 0, 0), "deep");
    EXPECT_NE(FileDosDateTime(file), 0u);
    // Removing the first of the six levels takes the whole chain with it.
    EXPECT_TRUE(RemoveDirTree(folder_ + "\\a" + Text(59, 'x'), true));
    EXPECT_FALSE(FileExists(file));
}

TEST_F(PathCallsWinTest, AnAnsiProgramGetsAFormOfTheSystemCodePage) {
    // Wine's code page here is 1252: the accented name fits, the others not.
    if (GetACP() != 1252) GTEST_SKIP() << "code page " << GetACP();
    EXPECT_TRUE(HasAnsiForm("C:\\plain\\" + kAccented));
    EXPECT_FALSE(HasAnsiForm("C:\\" + kCyrillic));
    EXPECT_FALSE(HasAnsiForm("C:\\" + kChinese));
    // No best fit: "Ā" (A with macron) must not pass for "A".
    EXPECT_FALSE(HasAnsiForm("C:\\\xC4\x80"));

    const Text fits = Path(kAccented);
    ASSERT_TRUE(CreateFolderPath(fits));
    // A path the code page can hold is handed on unchanged.
    EXPECT_EQ(PathForAnsiProgram(fits), fits);
    for (const Text& name : {kCyrillic, kChinese}) {
        const Text folder = Path(name);
        ASSERT_TRUE(CreateFolderPath(folder));
        // For names the code page cannot hold, the handed path must both have an ANSI form and
        // name the same existing folder.
        const Text handed = PathForAnsiProgram(folder);
        ASSERT_FALSE(handed.empty()) << name;
        EXPECT_TRUE(HasAnsiForm(handed)) << handed;
        EXPECT_TRUE(FolderExists(handed)) << handed;
        // A name that does not exist has no short form: nothing to hand on.
        EXPECT_EQ(PathForAnsiProgram(folder + "\\missing"), "");
    }
}

TEST(ProcessInfoWideTest, OwnPathAndCommandLineComeWhole) {
    const Text path = ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(FileExists(path)) << path;
    EXPECT_NE(RawCommandLine().find("win_tests"), Text::npos) << RawCommandLine();
}

} // namespace
} // namespace zelkor
