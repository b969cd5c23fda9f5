/*
 * Google Test cases run the file helpers against real files on Windows. They cover reads with
 * offsets and limits, writing and appending any bytes, DOS time stamps, share modes, 64-bit seeks,
 * wildcard size and delete, tree removal with read-only, hidden and linked entries, folder
 * creation, free disk space and refusing to eject. Each test works in the folder FolderTest
 * provides: Path(name) is folder_ plus a backslash and the name. MakeFile seeds files through
 * WriteFileText itself, so a broken writer also shows up as seeding failures. A few cases use the
 * current folder instead and remove their own files.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "test_folder.h"
#include "util/file_helpers.h"
#include "util/private_folder.h"
#include "util/win_handles.h"

namespace zelkor {
namespace {

using namespace std::string_literals;

// Bytes of every value, NULs included, so that no text handling can hide.
Text Pattern(size_t size) {
    Text bytes(size, '\0');
    // Since 31 is odd, i * 31 wraps through all 256 byte values in every run of 256. The i / 251
    // term shifts the sequence every 251 bytes, so it does not repeat with a period of 256; byte
    // 1, for example, is 31.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + i / 251);
    return bytes;
}

// The DOS date of 14 July 2019 13:37:42 local time.
constexpr uint32_t kDosDate =
    uint32_t((39 << 9) | (7 << 5) | 14) << 16 | (13 << 11) | (37 << 5) | 21;

// Sets the attributes to read-only alone rather than adding the flag, and ignores failure; it is
// only used on files just made.
void SetReadOnly(const Text& path) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
}

class FileHelpersWinTest : public FolderTest {
  protected:
    FileHelpersWinTest() : FolderTest("fh_") {}

    // Seeds a file by replacing it with the data and no DOS date. A failed write is only an EXPECT
    // failure, so the test goes on and still gets the path back.
    Text MakeFile(const Text& name, const Text& data) const {
        const Text path = Path(name);
        EXPECT_TRUE(WriteFileText(path, data, 0, false)) << path;
        return path;
    }
};

// Maximum 0 means no limit, and a short read stops at the end of the file: maximum 10 at offset 95
// yields the last 5 bytes. An offset at or past the end, a negative offset, a negative maximum, a
// missing file or a folder all give the empty text.
TEST_F(FileHelpersWinTest, ReadTakesOffsetAndMaximumLength) {
    const Text data = Pattern(100);
    const Text path = MakeFile("hundred.bin", data);
    struct Case {
        int64_t maximum, offset;
        Text expected;
    };
    const Case cases[] = {
        {10000, 0, data},
        {0, 0, data},
        {0, 40, data.substr(40)},
        {10, 0, data.substr(0, 10)},
        {10, 95, data.substr(95)},
        {100, 99, data.substr(99)},
        {10000, 100, ""},
        {0, 150, ""},
        {10, -1, ""},
        {-5, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("maximum " + IntToText(c.maximum) + " offset " + IntToText(c.offset));
        EXPECT_EQ(ReadFileText(path, c.maximum, c.offset), c.expected);
    }
    EXPECT_EQ(ReadFileText(Path("missing.bin"), 0, 0), "");
    EXPECT_EQ(ReadFileText(folder_, 0, 0), "");
}

TEST_F(FileHelpersWinTest, WriteAndReadBackAnyBytes) {
    const Text path = Path("data.bin");
    EXPECT_TRUE(WriteFileText(path, Pattern(5000), 0, false));
    EXPECT_EQ(ReadFileText(path, 0, 0), Pattern(5000));
    // Without append an existing file is replaced, not overwritten in place.
    EXPECT_TRUE(WriteFileText(path, "a\0b"s, 0, false));
    EXPECT_EQ(ReadFileText(path, 0, 0), "a\0b"s);
    // An empty write still leaves a file behind, of size zero, rather than deleting it or skipping
    // the write.
    EXPECT_TRUE(WriteFileText(path, "", 0, false));
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(FileSizeByName(path), 0);

    const Text appended = Path("appended.bin");
    EXPECT_TRUE(WriteFileText(appended, "first", 0, true));
    // The s suffix keeps the leading NUL, which must survive the append as data.
    EXPECT_TRUE(WriteFileText(appended, "\0second"s, 0, true));
    EXPECT_TRUE(AppendFileText(appended, "third", 0));
    EXPECT_EQ(ReadFileText(appended, 0, 0), "first\0secondthird"s);

    const Text fresh = Path("fresh.bin");
    // Appending to a file that does not exist creates it.
    EXPECT_TRUE(AppendFileText(fresh, "x", 0));
    EXPECT_EQ(ReadFileText(fresh, 0, 0), "x");

    // Writes never create missing parent folders, in any mode; ForceDirectories is the call for
    // that.
    EXPECT_FALSE(WriteFileText(Path("no\\such\\folder.bin"), "x", 0, false));
    EXPECT_FALSE(WriteFileText(Path("no\\such\\folder.bin"), "x", 0, true));
    EXPECT_FALSE(AppendFileText(Path("no\\such\\folder.bin"), "x", 0));
}

// Sizes sit at and just above 1 MiB (1048576 bytes) and at several MiB plus a remainder, so whole
// and partial last chunks are both written. The appended case adds 2097155 bytes after a 4-byte
// head, 2097159 in all.
TEST_F(FileHelpersWinTest, LargeWritesAreChunkedWithoutLoss) {
    struct Case {
        size_t size;
        bool append;
    };
    const Case cases[] = {
        {1048576, false}, {1048577, false}, {3 * 1048576 + 7, false}, {2 * 1048576 + 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(IntToText(int64_t(c.size)) + (c.append ? " appended" : ""));
        const Text path = Path("large.bin");
        const Text head = c.append ? "head" : "";
        // Every case reuses large.bin, so it is reset first; without append the head is empty and
        // the next write replaces it anyway.
        EXPECT_TRUE(WriteFileText(path, head, 0, false));
        const Text data = Pattern(c.size);
        EXPECT_TRUE(WriteFileText(path, data, kDosDate, c.append));
        EXPECT_EQ(FileSizeByName(path), int64_t(head.size() + c.size));
        // Compared with EXPECT_TRUE, so a failure does not print megabytes of both texts.
        EXPECT_TRUE(ReadFileText(path, 0, 0) == head + data);
        // The given date must hold after the last chunk as well, not only after the first.
        EXPECT_EQ(FileDosDateTime(path), kDosDate);
    }
}

TEST_F(FileHelpersWinTest, DosDateIsSetOnlyWhenGiven) {
    const Text written = Path("written.txt");
    EXPECT_TRUE(WriteFileText(written, "x", kDosDate, false));
    EXPECT_EQ(FileDosDateTime(written), kDosDate);

    const Text appended = Path("appended.txt");
    EXPECT_TRUE(WriteFileText(appended, "x", kDosDate, true));
    EXPECT_EQ(FileDosDateTime(appended), kDosDate);

    const Text viaAppend = Path("via_append.txt");
    EXPECT_TRUE(AppendFileText(viaAppend, "x", kDosDate));
    EXPECT_EQ(FileDosDateTime(viaAppend), kDosDate);

    // Date 0: the file keeps the date of the write, which is not 2019.
    const Text undated = Path("undated.txt");
    EXPECT_TRUE(WriteFileText(undated, "x", 0, false));
    const uint32_t now = FileDosDateTime(undated);
    EXPECT_NE(now, 0u);
    // Only the upper 16 bits, the date half, are compared, since the time of the write is unknown.
    // This holds unless the clock itself reads that July day of 2019.
    EXPECT_NE(now >> 16, kDosDate >> 16);
}

TEST_F(FileHelpersWinTest, AppendSharesAnExistingFileWithReaders) {
    const Text log = MakeFile("shared.log", "one\r\n");
    // A viewer that keeps the log open for reading must not block the writer.
    const FileHandle reader(CreateFileA(log.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
    ASSERT_TRUE(reader.Valid());
    // The reader's handle has read access, so each append must itself share reading, or its open
    // fails with a sharing violation.
    EXPECT_TRUE(AppendFileText(log, "two\r\n", 0));
    EXPECT_TRUE(AppendFileText(log, "three\r\n", 0));
    EXPECT_EQ(ReadFileText(log, 0, 0), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(FileHelpersWinTest, WritesThatMustOrMustNotFindTheirFile) {
    const Text theirs = MakeFile("theirs.exe", "planted");
    // Held open the way a planted file may be: shared, not deletable.
    const FileHandle holder(CreateFileA(theirs.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
    ASSERT_TRUE(holder.Valid());
    // CreateNew must fail when the name is taken, even by a file it could open, and must leave the
    // content untouched.
    EXPECT_FALSE(WriteFileText(theirs, "ours", 0, FileWrite::CreateNew));
    EXPECT_EQ(ReadFileText(theirs, 0, 0), "planted");

    const Text missing = Path("missing.txt");
    // AppendExisting must fail on a missing file rather than create it.
    EXPECT_FALSE(WriteFileText(missing, "x", 0, FileWrite::AppendExisting));
    EXPECT_FALSE(FileExists(missing));

    const Text ours = Path("ours.txt");
    EXPECT_TRUE(WriteFileText(ours, "one", 0, FileWrite::CreateNew));
    // AppendExisting still applies the given DOS date.
    EXPECT_TRUE(WriteFileText(ours, "two", kDosDate, FileWrite::AppendExisting));
    EXPECT_EQ(ReadFileText(ours, 0, 0), "onetwo");
    EXPECT_EQ(FileDosDateTime(ours), kDosDate);
}

TEST_F(FileHelpersWinTest, PrivateFoldersAreOnlyEverMadeNew) {
    EXPECT_TRUE(CreatePrivateFolder(Path("new")));
    EXPECT_TRUE(FolderExists(Path("new")));
    // Ours to write in.
    EXPECT_TRUE(WriteFileText(Path("new\\file.txt"), "x", 0, FileWrite::CreateNew));
    // A second call on an existing folder fails, as does a name taken by a file, so success means
    // the folder was newly made; missing parents are still created.
    EXPECT_FALSE(CreatePrivateFolder(Path("new")));
    EXPECT_FALSE(CreatePrivateFolder(MakeFile("a file", "f")));
    EXPECT_TRUE(CreatePrivateFolder(Path("missing\\parents\\made")));
    EXPECT_TRUE(FolderExists(Path("missing\\parents\\made")));
}

TEST_F(FileHelpersWinTest, SeekAndSizeUseTheHighHalf) {
    const Text path = MakeFile("seek.bin", Pattern(100));
    const FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.Valid());
    // 5 GiB does not fit in 32 bits, so a matching result shows the high half of the offset is
    // both passed and returned.
    const int64_t fiveGiB = int64_t(5) << 30;
    // Moving past the end does not grow the file.
    EXPECT_EQ(FileSeek64(file.Get(), fiveGiB, FILE_BEGIN), fiveGiB);
    EXPECT_EQ(FileSeek64(file.Get(), 0, FILE_CURRENT), fiveGiB);
    // Moving back by 1 GiB plus 3 from 5 GiB lands at 4 GiB minus 3, that is 4294967293, still
    // above 32 bits.
    EXPECT_EQ(FileSeek64(file.Get(), -(int64_t(1) << 30) - 3, FILE_CURRENT),
              (int64_t(4) << 30) - 3);
    EXPECT_EQ(FileSeek64(file.Get(), -10, FILE_END), 90);
    // A negative absolute position fails and reports -1.
    EXPECT_EQ(FileSeek64(file.Get(), -1000, FILE_BEGIN), -1);
    // The size is still 100 after all the seeks.
    EXPECT_EQ(GetFileSize64(file.Get()), 100);
}

TEST_F(FileHelpersWinTest, SizeByNameOfTheFirstMatch) {
    MakeFile("size.bin", Pattern(100));
    EXPECT_EQ(FileSizeByName(Path("size.bin")), 100);
    // Wildcards are allowed, and the size is that of the first match. A mask with no match or a
    // missing folder gives 0, the same as an empty file would.
    EXPECT_EQ(FileSizeByName(Path("*.bin")), 100);
    EXPECT_EQ(FileSizeByName(Path("s?ze.*")), 100);
    EXPECT_EQ(FileSizeByName(Path("*.none")), 0);
    EXPECT_EQ(FileSizeByName(Path("missing\\size.bin")), 0);
}

TEST_F(FileHelpersWinTest, DeleteFilesReportsWhetherAnyFileMatched) {
    MakeFile("a.tmp", "a");
    MakeFile("b.tmp", "b");
    SetReadOnly(MakeFile("c.tmp", "c"));
    MakeFile("keep.txt", "k");
    ASSERT_TRUE(ForceDirectories(Path("d.tmp")));

    // True because files matched, though the read-only c.tmp stayed. With false, read-only files
    // are left alone, and the folder d.tmp matches the mask but is never deleted.
    EXPECT_TRUE(DeleteFiles(Path("*.tmp"), false));
    EXPECT_FALSE(FileExists(Path("a.tmp")));
    EXPECT_FALSE(FileExists(Path("b.tmp")));
    EXPECT_TRUE(FileExists(Path("c.tmp"))) << "read-only without clearing";
    EXPECT_TRUE(FolderExists(Path("d.tmp"))) << "folders are not files";
    EXPECT_TRUE(FileExists(Path("keep.txt")));

    // With true the read-only file goes too.
    EXPECT_TRUE(DeleteFiles(Path("*.tmp"), true));
    EXPECT_FALSE(FileExists(Path("c.tmp")));
    // Only the folder is left: nothing matched.
    EXPECT_FALSE(DeleteFiles(Path("*.tmp"), true));
    // A mask in a missing folder matches nothing and gives false.
    EXPECT_FALSE(DeleteFiles(Path("missing\\*.*"), true));
}

TEST_F(FileHelpersWinTest, DeleteFilesWithoutFolderWorksInTheCurrentFolder) {
    // The file lies in the current folder, outside the test folder, so the deletion under test is
    // also its cleanup. The unusual extension keeps the mask from matching anything else there.
    const Text name = "fh_relative_delete.zqq";
    ASSERT_TRUE(WriteFileText(name, "x", 0, false));
    EXPECT_TRUE(DeleteFiles("*.zqq", false));
    EXPECT_FALSE(FileExists(name));
}

TEST_F(FileHelpersWinTest, RemoveDirTreeRemovesNestedFoldersAndClearedFiles) {
    const Text tree = Path("tree");
    // ForceDirectories accepts a trailing backslash.
    ASSERT_TRUE(ForceDirectories(tree + "\\a\\b\\"));
    ASSERT_TRUE(ForceDirectories(tree + "\\empty"));
    MakeFile("tree\\top.txt", "t");
    MakeFile("tree\\a\\b\\deep.bin", Pattern(300));
    SetReadOnly(MakeFile("tree\\a\\readonly.txt", "r"));

    // Without clearing, the read-only file keeps its folders.
    EXPECT_FALSE(RemoveDirTree(tree, false));
    EXPECT_TRUE(FileExists(tree + "\\a\\readonly.txt"));
    // Folders that held nothing undeletable are still removed, even though the call reports
    // failure.
    EXPECT_FALSE(FolderExists(tree + "\\a\\b"));
    EXPECT_FALSE(FolderExists(tree + "\\empty"));

    // With clearing the same tree goes entirely, and a trailing backslash on the root is accepted.
    EXPECT_TRUE(RemoveDirTree(tree + "\\", true));
    EXPECT_FALSE(FolderExists(tree));

    EXPECT_FALSE(RemoveDirTree(tree, true)) << "a folder that does not exist";
    // An empty path fails.
    EXPECT_FALSE(RemoveDirTree("", true));
}

TEST_F(FileHelpersWinTest, RemoveDirTreeLeavesHiddenSubfolders) {
    const Text tree = Path("tree");
    const Text hidden = tree + "\\hidden";
    ASSERT_TRUE(ForceDirectories(hidden));
    MakeFile("tree\\hidden\\inside.txt", "i");
    MakeFile("tree\\visible.txt", "v");
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN);
    // Some file systems drop the attribute, and without it the case would prove nothing.
    if (!(GetFileAttributesA(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN))
        GTEST_SKIP() << "this file system keeps no hidden attribute";

    // Even with clearing, a hidden subfolder and its content stay and the call reports failure,
    // while visible files beside them are removed.
    EXPECT_FALSE(RemoveDirTree(tree, true));
    EXPECT_FALSE(FileExists(tree + "\\visible.txt"));
    EXPECT_TRUE(FileExists(hidden + "\\inside.txt"));
    // Clears the hidden attribute again, leaving the tree as plain folders.
    SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileHelpersWinTest, RemoveDirTreeNeverEmptiesALinkedFolder) {
    // The runner plants tree\link, a Unix link to a folder beside the tree:
    // Wine makes no folder links from Windows, but shows Unix ones as links.
    char planted[MAX_PATH];
    const DWORD length =
        GetEnvironmentVariableA("ZELKOR_TEST_LINKED_TREE", planted, sizeof planted);
    Text root;
    // GetEnvironmentVariableA returns 0 when the variable is unset and the needed size when the
    // buffer is too small. Only a length below the buffer size means the whole path was copied.
    if (length > 0 && length < sizeof planted) {
        root = Text(planted, length);
    } else {
        // Elsewhere a Windows link of our own; looked up by name, as older
        // systems have none.
        root = folder_;
        ASSERT_TRUE(ForceDirectories(root + "\\outside"));
        ASSERT_TRUE(ForceDirectories(root + "\\tree"));
        MakeFile("outside\\precious.txt", "p");
        using CreateLink = BOOLEAN(WINAPI*)(LPCSTR, LPCSTR, DWORD);
        // CreateSymbolicLinkA is looked up at run time; where it is missing, the check below skips
        // the test.
        const auto createLink = reinterpret_cast<CreateLink>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateSymbolicLinkA")));
        // The directory-link flag together with the flag that allows creation without elevation.
        constexpr DWORD kDirectoryLinkUnprivileged = 0x1 | 0x2;
        if (createLink)
            createLink((root + "\\tree\\link").c_str(), (root + "\\outside").c_str(),
                       kDirectoryLinkUnprivileged);
    }
    const Text tree = root + "\\tree";
    const Text link = tree + "\\link";
    const DWORD attributes = GetFileAttributesA(link.c_str());
    // Only a reparse point shows that a link exists. Failing to make one, for lack of privilege or
    // of the function, ends in a skip.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        GTEST_SKIP() << "no folder link could be made here";
    ASSERT_TRUE(FileExists(link + "\\precious.txt")) << "the link leads to the folder";

    // Whether the link itself goes differs (Wine keeps a Unix link); what it
    // points to stays, below the tree and when the link is named itself.
    RemoveDirTree(tree, true);
    EXPECT_TRUE(FileExists(root + "\\outside\\precious.txt"));
    // Where the link is still there, removing it by name must not reach through to its target
    // either.
    if (GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES) {
        RemoveDirTree(link, true);
        EXPECT_TRUE(FileExists(root + "\\outside\\precious.txt"));
    }
}

TEST_F(FileHelpersWinTest, ForceDirectoriesCreatesMissingParents) {
    EXPECT_TRUE(ForceDirectories(Path("x\\y\\z")));
    EXPECT_TRUE(FolderExists(Path("x\\y\\z")));
    EXPECT_FALSE(FileExists(Path("x\\y\\z")));
    // An existing path, even with a trailing backslash, counts as success.
    EXPECT_TRUE(ForceDirectories(Path("x\\y\\z\\")));
    // A relative path is made below the current folder and is removed again, since it lies outside
    // the test folder.
    EXPECT_TRUE(ForceDirectories("fh_relative_force\\inner"));
    EXPECT_TRUE(FolderExists(CurrentFolder() + "\\fh_relative_force\\inner"));
    EXPECT_TRUE(RemoveDirTree("fh_relative_force", false));

    const Text file = MakeFile("plain.txt", "p");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FolderExists(file));
    // A parent that is a file makes creation fail, as does an empty path.
    EXPECT_FALSE(ForceDirectories(file + "\\below"));
    EXPECT_FALSE(ForceDirectories(""));
}

TEST_F(FileHelpersWinTest, DiskFreeMeasuresDrivesAndFolders) {
    // A drive root, the empty path, a bare lower-case drive letter and a drive without a backslash
    // are all accepted.
    const char* const paths[] = {"C:\\", "", "c", "C:"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_GT(DiskFree(path), 0.0);
    }
    EXPECT_GT(DiskFree(folder_), 0.0);
    // A missing folder gives exactly -1.0.
    EXPECT_EQ(DiskFree(Path("no\\such\\folder")), -1.0);
}

TEST_F(FileHelpersWinTest, EjectCDRefusesWhatIsNoCdDrive) {
    // A fixed drive, a file on one, an empty path, a drive letter that can't exist and a network
    // path must all fail.
    const char* const paths[] = {"C:\\", "c:\\setup\\disk2.bin", "", "1:\\", "\\\\server\\x"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(EjectCD(path));
    }
}

} // namespace
} // namespace zelkor
