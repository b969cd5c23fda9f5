#include <gtest/gtest.h>

#include <windows.h>

#include "setup/setup_folder.h"
#include "test_folder.h"
#include "util/file_helpers.h"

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

} // namespace
} // namespace zelkor
