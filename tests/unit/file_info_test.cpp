/*
 * Tests TGFileInfo, which reads a package image from a byte source or a path: the trailer record
 * with its magic and flag bits, the language table, the update list and an optional web list, and
 * the named items parsed from those lists. Images come from the fixture builder, which puts a
 * 0x300-byte stub before the lists. Lists that run into the trailer or a wrong magic must leave no
 * lists. The last tests cover the cluster size and file-name helpers.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "file_io.h"
#include "package/cluster_size.h"
#include "package/file_info.h"
#include "package_fixtures.h"
#include "temp_names.h"
#include "util/path_text.h"

namespace zelkor {
namespace {

using fixtures::Build;
using fixtures::PutU32;
using fixtures::U32Bytes;

constexpr uint32_t kDataOffset = 0x300; // size of the fixture stub

// Items are read by position: for the update list, base URL, info file, agent exe, token and
// hidden flag; for the web list, base URL, setup name, skip flag, token and size. The original
// file name is the info file's base name plus .original.
TEST(TGFileInfo, ReadsThreeListsWhenTheWebListIsThere) {
    PackageDescription p;
    p.listCount = 3;
    p.languageTable = "^|English|s1=Setup|^";
    p.updateList = "|http://u/|app.info|agent.exe|TOKEN|1|";
    p.webList = "|http://w/|full.exe|1|WTOKEN|123456|";
    p.blocks = "BLOCKS";
    const std::string image = Build(p);
    MemoryByteSource source(image);
    const TGFileInfo info(source);

    ASSERT_TRUE(info.HasPackage());
    EXPECT_EQ(info.LanguageTable(), p.languageTable);
    EXPECT_EQ(info.UpdateList(), p.updateList);
    EXPECT_EQ(info.WebList(), p.webList);
    // BlocksOffset points at the first byte after the last list.
    EXPECT_EQ(image.substr(info.BlocksOffset(), 6), "BLOCKS");
    EXPECT_EQ(info.GetUpdateBaseUrl(), "http://u/");
    EXPECT_EQ(info.GetInfoFileName(), "app.info");
    EXPECT_EQ(info.GetOriginalFileName(), "app.original");
    EXPECT_EQ(info.GetAgentExeName(), "agent.exe");
    EXPECT_EQ(info.GetAgentTokenItem(), "TOKEN");
    EXPECT_TRUE(info.IsHiddenSetup());
    EXPECT_EQ(info.GetWebBaseUrl(), "http://w/");
    EXPECT_EQ(info.GetWebSetupName(), "full.exe");
    EXPECT_TRUE(info.SkipLocalWebSetup());
    EXPECT_EQ(info.GetWebTokenItem(), "WTOKEN");
    EXPECT_EQ(info.GetWebSetupSize(), "123456");
}

TEST(TGFileInfo, WithTwoListsTheBytesAfterTheUpdateListAreLeftForTheBlocks) {
    PackageDescription p;
    p.updateList = "|u|";
    // Shaped like a third list, so a reader that took it would be caught.
    p.blocks = U32Bytes(3) + "|w|";
    const std::string image = Build(p);
    MemoryByteSource source(image);
    const TGFileInfo info(source);
    ASSERT_TRUE(info.HasPackage());
    EXPECT_EQ(info.WebList(), "");
    // The blocks start right after the update list's 3 bytes, not after the bytes shaped like a
    // third list.
    EXPECT_EQ(info.BlocksOffset(), kDataOffset + 4 + 1 + 4 + 3);
}

// The default items give an empty base URL, bare extension names, a 36-character token item and no
// hidden setup.
TEST(TGFileInfo, NamedItemsOfTheDefaultUpdateList) {
    PackageDescription p;
    ASSERT_TRUE(BuildList(DefaultUpdateItems(), &p.updateList));
    const std::string image = Build(p);
    MemoryByteSource source(image);
    const TGFileInfo info(source);
    EXPECT_EQ(info.GetUpdateBaseUrl(), "");
    EXPECT_EQ(info.GetInfoFileName(), ".info");
    EXPECT_EQ(info.GetOriginalFileName(), ".original");
    EXPECT_EQ(info.GetAgentExeName(), ".exe");
    EXPECT_EQ(info.GetAgentTokenItem().size(), 36u);
    EXPECT_FALSE(info.IsHiddenSetup());
}

// Only the part of item one after its last slash or backslash is the info file name, and its base
// up to the first dot names the original, so app.v2.info gives app.original.
TEST(TGFileInfo, InfoFileNameIsTheFileNamePartOfItemOne) {
    const struct {
        const char* item;
        const char* info;
        const char* original;
    } cases[] = {
        {"app.info", "app.info", "app.original"},
        {"sub\\app.v2.info", "app.v2.info", "app.original"},
        {"http://site/dir/app.info", "app.info", "app.original"},
        {"", "", ".original"},
    };
    for (const auto& c : cases) {
        PackageDescription p;
        ASSERT_TRUE(BuildList({"", c.item}, &p.updateList));
        const std::string image = Build(p);
        MemoryByteSource source(image);
        const TGFileInfo info(source);
        EXPECT_EQ(info.GetInfoFileName(), c.info) << c.item;
        EXPECT_EQ(info.GetOriginalFileName(), c.original) << c.item;
    }
}

// Item 5 of the update list and item 3 of the web list are on only for exactly "1"; blanks, 01 or
// TRUE do not count.
TEST(TGFileInfo, OnlyTheExactTextOneSwitchesHiddenSetupAndSkipLocal) {
    const struct {
        const char* item;
        bool on;
    } cases[] = {{"1", true},   {"TRUE", false}, {"01", false}, {" 1", false},
                 {"1 ", false}, {"0", false},    {"", false}};
    for (const auto& c : cases) {
        PackageDescription p;
        p.listCount = 3;
        ASSERT_TRUE(BuildList({"", "", "", "", c.item}, &p.updateList));
        ASSERT_TRUE(BuildList({"", "", c.item}, &p.webList));
        const std::string image = Build(p);
        MemoryByteSource source(image);
        const TGFileInfo info(source);
        EXPECT_EQ(info.IsHiddenSetup(), c.on) << '"' << c.item << '"';
        EXPECT_EQ(info.SkipLocalWebSetup(), c.on) << '"' << c.item << '"';
    }
}

// trailerStart takes the fixture's trailer as the image's last 74 bytes. Here 3 + 7 + 1 covers the
// update list's 3 bytes, the web list's 4-byte length and 3 bytes, and one trailer byte, while 3 +
// 1 reaches one byte past the web list. Each such overrun must clear everything: no package, magic
// 0, no lists and blocks offset 0.
TEST(TGFileInfo, ListsReachingIntoTheTrailerReadAsNoPackage) {
    PackageDescription p;
    p.listCount = 3;
    p.updateList = "|u|";
    p.webList = "|w|";
    const std::string good = Build(p);
    const size_t trailerStart = good.size() - 74;
    const size_t updateLength = kDataOffset + 5;
    const size_t webLength = kDataOffset + 5 + 7;
    const struct {
        const char* name;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"DataOffset at the trailer", trailerStart + 4, static_cast<uint32_t>(trailerStart)},
        {"DataOffset beyond the file", trailerStart + 4, 0xFFFFFFF0u},
        {"update list into the trailer", updateLength, 3 + 7 + 1},
        {"update list of 4 GiB", updateLength, 0xFFFFFFFFu},
        {"web list into the trailer", webLength, 3 + 1},
    };
    for (const auto& c : cases) {
        std::string image = good;
        PutU32(image, c.at, c.value);
        MemoryByteSource source(image);
        const TGFileInfo info(source);
        EXPECT_FALSE(info.HasPackage()) << c.name;
        EXPECT_EQ(info.Record().Magic(), 0u) << c.name;
        EXPECT_EQ(info.LanguageTable() + info.UpdateList() + info.WebList(), "") << c.name;
        EXPECT_EQ(info.BlocksOffset(), 0u) << c.name;
    }
    // The web list ending exactly at the trailer is still whole.
    MemoryByteSource source(good);
    EXPECT_TRUE(TGFileInfo(source).HasPackage());
}

// A wrong magic stops list reading, yet the flag byte and autoUpdateProg are still taken from the
// trailer.
TEST(TGFileInfo, WrongMagicKeepsTheFlagsButReadsNoLists) {
    PackageDescription p;
    p.updateList = "|u|i|agent.exe|";
    p.magic = 0x12345678;
    p.flags = kFlagAgentLog | kFlagAskBeforeExtract;
    p.autoUpdateProg = 1;
    const std::string image = Build(p);
    MemoryByteSource source(image);
    const TGFileInfo info(source);
    EXPECT_FALSE(info.HasPackage());
    EXPECT_TRUE(info.AgentLog());
    EXPECT_TRUE(info.AskBeforeExtract());
    EXPECT_FALSE(info.MoreVolumes());
    EXPECT_EQ(info.AutoUpdateProg(), 1);
    EXPECT_EQ(info.GetAgentExeName(), "");
}

// Each flag bit turns on its own accessor only, with bits 5 to 7 set every time to show they
// change nothing.
TEST(TGFileInfo, EachFlagBitHasItsAccessor) {
    const struct {
        uint8_t bit;
        bool (TGFileInfo::*accessor)() const;
    } cases[] = {
        {kFlagAskBeforeExtract, &TGFileInfo::AskBeforeExtract},
        {kFlagMoreVolumes, &TGFileInfo::MoreVolumes},
        {kFlagSpannedMedia, &TGFileInfo::SpannedMedia},
        {kFlagShowActivityBar, &TGFileInfo::ShowActivityBar},
        {kFlagAgentLog, &TGFileInfo::AgentLog},
    };
    for (const auto& c : cases) {
        PackageDescription p;
        p.updateList = "|u|";
        p.flags = static_cast<uint8_t>(c.bit | 0xE0); // bits 5-7 mean nothing
        const std::string image = Build(p);
        MemoryByteSource source(image);
        const TGFileInfo info(source);
        for (const auto& other : cases)
            EXPECT_EQ((info.*other.accessor)(), other.bit == c.bit) << int(c.bit);
    }
}

// Reads an image written to disk with extra bytes after its logical end; the trailer's stored
// checksum must equal ComputeChecksum over the file for that trailer size.
TEST(TGFileInfo, FromAPath) {
    PackageDescription p;
    p.updateList = "|u|i|agent.exe|";
    p.afterLogicalEnd = "signature";
    const std::string path = fixtures::UniqueTempPrefix("file_info_test") + "installer.exe";
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(path, Build(p), &error)) << error;

    const TGFileInfo info(path);
    EXPECT_TRUE(info.HasPackage());
    EXPECT_EQ(info.GetAgentExeName(), "agent.exe");
    TrailerRecord r{};
    ASSERT_TRUE(ReadTrailer(path, r));
    // Wiring only: ComputeChecksum wrote this sum too; its arithmetic is checked
    // independently once, by ComputeChecksum.HandComputedSums (trailer_test.cpp).
    EXPECT_EQ(ComputeChecksum(path, r.TrailerSize()), r.Checksum());
    std::remove(path.c_str());

    // An empty path, the deleted file and a folder each read as no package, with a zero trailer
    // size and no lists.
    for (const Text& none : {Text(), path, testing::TempDir()}) {
        const TGFileInfo missing(none);
        EXPECT_FALSE(missing.HasPackage()) << none;
        EXPECT_EQ(missing.Record().TrailerSize(), 0u) << none;
        EXPECT_EQ(missing.UpdateList(), "") << none;
    }
}

// A path not yet created still gets a positive size through its folder; an empty path gives 0.
TEST(GetClusterSize, AsksTheFolderOfAFileNotYetWritten) {
    EXPECT_GT(GetClusterSize(fixtures::UniqueTempPrefix("file_info_test") + "not_written_yet.exe"),
              0u);
    EXPECT_EQ(GetClusterSize(""), 0u);
}

// FileNamePart keeps what follows the last slash, backslash or drive colon, and BaseNameOfFileName
// cuts that at its first dot, so setup.old.exe gives setup.
TEST(FileNames, FileNamePartAndBaseName) {
    const struct {
        const char* path;
        const char* fileName;
        const char* baseName;
    } cases[] = {
        {"setup.old.exe", "setup.old.exe", "setup"},
        {".exe", ".exe", ""},
        {"setup", "setup", "setup"},
        {"C:\\Program Files\\App\\agent.exe", "agent.exe", "agent"},
        {"/tmp/dir.d/agent", "agent", "agent"},
        {"C:agent.exe", "agent.exe", "agent"},
        {"C:\\Dir\\", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileNamePart(c.path), c.fileName) << c.path;
        EXPECT_EQ(BaseNameOfFileName(FileNamePart(c.path)), c.baseName) << c.path;
    }
}

} // namespace
} // namespace zelkor
