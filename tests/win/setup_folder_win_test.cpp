#include <gtest/gtest.h>

#include <windows.h>

#include "setup/folder_trust.h"
#include "setup/setup_folder.h"
#include "test_folder.h"
#include "util/file_helpers.h"
#include "util/private_folder.h"
#include "util/win_handles.h"

namespace zelkor {
namespace {

class AltTempFolderTest : public FolderTest {
  protected:
    AltTempFolderTest() : FolderTest("alt_") {}
};

TEST_F(AltTempFolderTest, MadeNewUnderARandomNamePinnedAndRemovedWhole) {
    const Text root = Path("TEMP");
    const Text first = MakeAltTempFolder(root);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.compare(0, root.size() + 1, root + "_"), 0) << first;
    EXPECT_TRUE(FolderExists(first));
    // Nobody can put something else in its place while the run uses it.
    EXPECT_FALSE(MoveFileA(first.c_str(), (first + "x").c_str()));
    ASSERT_TRUE(ForceDirectories(first + "\\sub\\deeper"));
    ASSERT_TRUE(WriteFileText(first + "\\sub\\deeper\\f.bin", "x", 0, false));
    ASSERT_TRUE(WriteFileText(first + "\\top.txt", "y", 0, false));
    RemoveAltTempFolder(first);
    EXPECT_FALSE(FolderExists(first));

    const Text second = MakeAltTempFolder(root);
    EXPECT_NE(second, first);
    EXPECT_TRUE(FolderExists(second));
    RemoveAltTempFolder(second);
    EXPECT_FALSE(FolderExists(second));
}

// What the platform says of a folder, read as the run reads it.
bool MayUse(const Text& folder) {
    const FileHandle pin(CreateFileA(folder.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                     nullptr));
    return pin && MayUseFolderNotMadeByRun(ReadFolderSecurity(folder, pin.Get()), CurrentUserSid());
}

// Wine keeps no access list a program sets (it answers from the Unix mode
// and owner): folders others could change are shown by the scenarios with
// folders made outside Wine, and the decision by the unit tests.
TEST_F(AltTempFolderTest, AFolderOfTheUsersOwnIsTaken) {
    EXPECT_FALSE(CurrentUserSid().empty());
    const Text own = Path("own");
    ASSERT_TRUE(CreatePrivateFolder(own));
    EXPECT_TRUE(MayUse(own));
    EXPECT_FALSE(MayUse(Path("missing")));
}

} // namespace
} // namespace zelkor
