/*
 * Table tests for file helpers: the write chunk size, the base name and folder part of a path, and
 * the root given to a free-space query.
 */
#include <gtest/gtest.h>

#include "util/file_helpers.h"
#include "util/path_text.h"

namespace zelkor {
namespace {

constexpr int64_t kOneMiB = 1048576;

// The chunk is total divided by parts and capped at the maximum: 5000000 in 10 parts gives 500000,
// and 20000000 gives the 1 MiB cap. kOneMiB + 1 gives 104857, the rounded-down tenth.
TEST(FileHelpersTest, WriteChunkIsATenthOfTheDataUpTo1MiB) {
    struct Case {
        int64_t total, parts, maximum, expected;
    };
    const Case cases[] = {
        {5000000, 10, kOneMiB, 500000},
        {20000000, 10, kOneMiB, kOneMiB},
        {kOneMiB + 1, 10, kOneMiB, 104857},
        {10 * kOneMiB + 10, 10, kOneMiB, kOneMiB},
        // A tenth of at most 1,024: 1,024 bytes, or the whole when smaller.
        {10240, 10, kOneMiB, 1024},
        {10250, 10, kOneMiB, 1025},
        {5000, 10, kOneMiB, 1024},
        {500, 10, kOneMiB, 500},
        {0, 10, kOneMiB, 0},
        // One part: the maximum halves while n still equals the total, so n
        // ends at the first halved maximum below the total.
        {100000, 1, kOneMiB, 65536},
        {5000000, 1, kOneMiB, kOneMiB},
        // No parts must not divide by zero.
        {2000000, 0, kOneMiB, kOneMiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IntToText(c.total) + "/" + IntToText(c.parts));
        EXPECT_EQ(WriteChunkSize(c.total, c.parts, c.maximum), c.expected);
    }
}

// Takes what follows the last backslash, slash or drive colon, up to its first dot; a name
// starting with a dot gives an empty result.
TEST(FileHelpersTest, BaseNameIsTheFileNameUpToItsFirstDot) {
    struct Case {
        Text path, expected;
    };
    const Case cases[] = {
        {"C:\\dir.x\\stub.exe", "stub"},
        {"setup.tar.gz", "setup"},
        {"C:\\a\\.hidden", ""},
        {".profile.bak", ""},
        {"C:\\a\\noext", "noext"},
        {"C:\\a\\", ""},
        {"C:stub.exe", "stub"},
        {"dir.d/file.txt", "file"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileBaseName(c.path), c.expected);
    }
}

// Keeps everything up to and including the last separator, counting the drive colon as one; a bare
// pattern has no folder.
TEST(FileHelpersTest, FolderPartKeepsItsFinalSeparator) {
    struct Case {
        Text path, expected;
    };
    const Case cases[] = {
        {"C:\\a\\*.tmp", "C:\\a\\"},
        {"C:\\a.b\\c\\x.*", "C:\\a.b\\c\\"},
        {"*.tmp", ""},
        {"C:*.tmp", "C:"},
        {"C:\\*.*", "C:\\"},
        {"dir/x.part.*", "dir/"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileFolderPart(c.path), c.expected);
    }
}

// Only the extended query receives a full path, and only one longer than a drive. Otherwise the
// path shrinks to its drive letter, upper-cased, plus a colon and a backslash. An empty path gives
// no root.
TEST(FileHelpersTest, FreeSpaceRootPassesWholePathsOnlyToTheExtendedQuery) {
    struct Case {
        Text path;
        bool extended;
        bool hasRoot;
        Text root;
    };
    const Case cases[] = {
        {"", true, false, ""},
        {"", false, false, ""},
        {"d", true, true, "D:\\"},
        {"d:", true, true, "D:\\"},
        {"d:\\", true, true, "d:\\"},
        {"d:\\setup\\tmp", true, true, "d:\\setup\\tmp"},
        {"d:\\setup\\tmp", false, true, "D:\\"},
        {"c", false, true, "C:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.extended ? " extended" : " plain"));
        // The sentinel shows that a call returning false leaves root unwritten.
        Text root = "unchanged";
        EXPECT_EQ(DiskFreeRoot(c.path, c.extended, root), c.hasRoot);
        EXPECT_EQ(root, c.hasRoot ? c.root : "unchanged");
    }
}

} // namespace
} // namespace zelkor
