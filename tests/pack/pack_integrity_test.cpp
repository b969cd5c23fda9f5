// Integrity whatever the size: blocks that carry their own check where no
// package checksum covers them, what inspect says was and was not checked,
// and extract, which changes nothing unless everything checked out.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "integrity.h"
#include "memory_extract_host.h"
#include "pack_folder.h"
#include "package_fixtures.h"
#include "volume_layout.h"

namespace zelkor {
namespace {

// Matches only a whole line: the leading newline lets the report's first line match, and the
// trailing one keeps a line from matching a longer line it begins, so a last line with no newline
// after it is never found.
bool HasLine(const std::string& report, const std::string& line) {
    return ("\n" + report).find("\n" + line + "\n") != std::string::npos;
}

// One file block as FileBlocks reads it from a report; the tests below treat the block's data as
// starting 4 bytes after offset.
struct Block {
    uint64_t offset;
    std::string kind;
    int64_t length;
};

// The file blocks of `inspect --blocks`: "BlockN: offset=O KIND length=L name=...".
std::vector<Block> FileBlocks(const std::string& report) {
    // Each search starts one past the last hit, so every line that begins with "Block" after a
    // newline is visited once; a report whose very first line is a block line is not visited.
    std::vector<Block> blocks;
    for (size_t at = report.find("\nBlock"); at != std::string::npos;
         at = report.find("\nBlock", at + 1)) {
        // Cuts the line at the next newline; when there is none, find returns npos and substr
        // keeps the rest of the report.
        const std::string line = report.substr(at + 1, report.find('\n', at + 1) - at - 1);
        // Lines without an offset, a length and a name are skipped, so only file blocks are
        // collected.
        const size_t offset = line.find(" offset="), length = line.find(" length=");
        if (offset == std::string::npos || length == std::string::npos ||
            line.find(" name=") == std::string::npos)
            continue;
        // The kind is the word between the offset value and " length=": for "Block2: offset=100
        // zlib length=50 name=..." the first space after offset+1 ends "100", giving offset 100,
        // kind "zlib" and length 50; the +8 steps over " offset=" and " length=", and stoull and
        // stoll stop at the next space.
        const size_t kind = line.find(' ', offset + 1);
        blocks.push_back({std::stoull(line.substr(offset + 8)),
                          line.substr(kind + 1, length - kind - 1),
                          std::stoll(line.substr(length + 8))});
    }
    return blocks;
}

class PackIntegrity : public fixtures::PackFolder {
  protected:
    void SetUp() override {
        PackFolder::SetUp();
        Write("stub.exe", fixtures::FakeStub());
        ASSERT_EQ(mkdir(Path("src").c_str(), 0755), 0);
        Write("src/setup.exe", fixtures::FakeEngine() + std::string(30000, 'e'));
        Write("src/noise.bin", fixtures::Noise(90000, 5));
        Write("src/empty.txt", "");
    }
    // Options come after the fixed arguments, so each test adds its own --checksum, --level or
    // --block-checks; the ASSERT returns from this helper only, so the calling test keeps running
    // after a failed build.
    void Build(const std::string& out, const std::vector<std::string>& options) {
        std::vector<std::string> args = {"build",     "--stub",       Path("stub.exe"), "--out",
                                         Path(out),   "--add",        Path("src"),      "--run",
                                         "setup.exe", "--piece-size", "40000"};
        args.insert(args.end(), options.begin(), options.end());
        ASSERT_EQ(Run(args), 0) << error_;
    }
    // Nothing of an extraction that was refused: no destination, no work
    // folder beside it.
    void ExpectNoTrace(const std::string& dest) {
        // The destination must not exist at all, and any entry in the scratch folder whose name
        // contains the destination's name followed by ".zelkor-pack" also fails the test.
        struct stat st;
        EXPECT_NE(stat(Path(dest).c_str(), &st), 0) << dest;
        DIR* dir = opendir(dir_.c_str());
        ASSERT_NE(dir, nullptr);
        while (const dirent* entry = readdir(dir))
            EXPECT_EQ(std::string(entry->d_name).find(dest + ".zelkor-pack"), std::string::npos)
                << entry->d_name;
        closedir(dir);
    }
};

// limit is 50 MiB (50 × 1024 × 1024). Two files of limit/2 − 2000 bytes total limit − 4000 and
// need no checks, two of limit/2 total exactly limit and need them; a volume size of limit keeps
// each volume under it while limit + 1 lets one go over. A checksum that is off or fixed needs
// checks at any size, Always forces them and Never refuses them even with the checksum off.
TEST(NeedsCheckedBlocks, WhereNoChecksumCoversAVolume) {
    const std::string stub = fixtures::FakeStub();
    std::vector<PackedFile> files(2);
    files[0].storedName = "a.bin";
    files[1].storedName = "b.bin";
    const uint64_t limit = 52428800;
    const struct {
        const char* name;
        uint64_t size; // of each of the two files
        ChecksumMode checksum;
        uint64_t volumeSize;
        BlockChecks checks;
        bool checked;
    } cases[] = {
        {"small", 1000, ChecksumMode::Auto, 0, BlockChecks::Auto, false},
        {"just below the limit", limit / 2 - 2000, ChecksumMode::Auto, 0, BlockChecks::Auto, false},
        {"above the limit", limit / 2, ChecksumMode::Auto, 0, BlockChecks::Auto, true},
        {"volumes below the limit", limit, ChecksumMode::Auto, limit, BlockChecks::Auto, false},
        {"volumes above the limit", limit, ChecksumMode::Auto, limit + 1, BlockChecks::Auto, true},
        {"checksum off", 1000, ChecksumMode::Off, 0, BlockChecks::Auto, true},
        {"checksum given", 1000, ChecksumMode::Fixed, 0, BlockChecks::Auto, true},
        {"always", 1000, ChecksumMode::Auto, 0, BlockChecks::Always, true},
        {"never", limit, ChecksumMode::Off, 0, BlockChecks::Never, false},
    };
    // Each case gets a fresh package and layout, so only the fields the table names differ from
    // their defaults.
    for (const auto& c : cases) {
        files[0].size = files[1].size = c.size;
        PackageDescription package;
        package.checksumMode = c.checksum;
        LayoutOptions layout;
        layout.volumeSize = c.volumeSize;
        layout.blockChecks = c.checks;
        EXPECT_EQ(NeedsCheckedBlocks(stub, package, files, layout), c.checked) << c.name;
    }
    // Bytes after the logical end count: the stub sums by the file's size.
    files[0].size = files[1].size = 1000;
    // Files of 1000 bytes each need no checks by size, so only the limit bytes after the logical
    // end can make this true.
    PackageDescription signed_;
    signed_.afterLogicalEnd.assign(limit, 'x');
    EXPECT_TRUE(NeedsCheckedBlocks(stub, signed_, files, LayoutOptions()));
}

// 1234 as the first argument gives OffBySize whatever the second is, and 1234 as the second with
// any other first gives OffByBuilder; otherwise equal values pass and unequal ones fail.
TEST(ChecksumState, VerdictsSayWhatWasChecked) {
    EXPECT_EQ(ChecksumStateOf(77, 77), ChecksumState::Pass);
    EXPECT_EQ(ChecksumStateOf(77, 78), ChecksumState::Fail);
    EXPECT_EQ(ChecksumStateOf(1234, 78), ChecksumState::OffBySize);
    EXPECT_EQ(ChecksumStateOf(1234, 1234), ChecksumState::OffBySize);
    EXPECT_EQ(ChecksumStateOf(77, 1234), ChecksumState::OffByBuilder);
    EXPECT_EQ(ChecksumStateText(ChecksumState::OffBySize), "off above 50 MiB");

    // Three volume verdicts are grouped by state and listed by volume number; with fileBlocks
    // equal to zlibBlocks and no verification asked, the text points to inspect --verify, and once
    // inflatedBlocks reaches 9 it says every block was verified.
    PackageIntegrity mixed;
    mixed.checksums = {ChecksumState::Pass, ChecksumState::OffBySize, ChecksumState::OffBySize};
    mixed.fileBlocks = mixed.zlibBlocks = 9;
    EXPECT_EQ(IntegrityText(mixed, false),
              "checksum verified for volume 1, off above 50 MiB for volumes 2, 3; every block "
              "carries a zlib check (inspect --verify inflates them)");
    mixed.inflatedBlocks = 9;
    EXPECT_EQ(IntegrityText(mixed, true),
              "checksum verified for volume 1, off above 50 MiB for volumes 2, 3; every block "
              "verified");
    // Unverifiable blocks are counted apart, and the rest are still reported as verified.
    mixed.unverifiableBlocks = 2;
    EXPECT_EQ(IntegrityText(mixed, true),
              "checksum verified for volume 1, off above 50 MiB for volumes 2, 3; 2 stored "
              "blocks not verifiable (no checksum or zlib check covers them), every other block "
              "verified");
}

// With the checksum off, as above 50 MiB, every block carries its zlib
// check, and a byte flipped anywhere in any of them is found by inspect
// --verify and refused by extract, which leaves nothing behind.
TEST_F(PackIntegrity, EveryBlockCarriesItsCheckWhereTheChecksumCannot) {
    // Level 0 and level 9 both give every file block the kind zlib, so the checks below do not
    // depend on compression.
    for (const char* level : {"0", "9"}) {
        SCOPED_TRACE(level);
        const std::string good = std::string("good") + level + ".exe";
        Build(good, {"--checksum", "off", "--level", level});
        std::string report;
        ASSERT_EQ(Run({"inspect", "--blocks", Path(good)}, &report), 0) << error_;
        EXPECT_TRUE(HasLine(report, "ChecksumVerdict: off (stored 1234)")) << report;
        EXPECT_TRUE(HasLine(report, "Integrity: checksum off (stored 1234); every block carries "
                                    "a zlib check (inspect --verify inflates them)"))
            << report;
        const std::vector<Block> blocks = FileBlocks(report);
        ASSERT_EQ(blocks.size(), 1u + 3u + 1u) << report; // setup, noise in 3, empty
        for (const Block& block : blocks)
            EXPECT_EQ(block.kind, "zlib") << block.offset;
        ASSERT_EQ(Run({"inspect", "--verify", Path(good)}, &report), 0) << error_;
        EXPECT_TRUE(HasLine(report, "Integrity: checksum off (stored 1234); every block verified"))
            << report;

        // Read once; each damaged copy starts from these bytes, so every run differs from the good
        // package in exactly one bit.
        const std::string bytes = Read(good);
        for (size_t b = 0; b < blocks.size(); ++b) {
            const uint64_t start = blocks[b].offset + 4;
            const uint64_t size = uint64_t(blocks[b].length);
            // Its zlib header, its middle, its check value, and its length (the
            // high byte: a length that grows into the trailer by a few bytes
            // only adds bytes after the stream, which inflating ignores).
            for (uint64_t at : {start, start + size / 2, start + size - 1, start - 1}) {
                std::string damaged = bytes;
                // Flipping bit 0x20 changes one byte; inspect --verify must exit 1 with a damaged
                // verdict, and extract must exit 1, say the destination was left as it was and
                // leave nothing in the scratch folder.
                damaged[at] ^= 0x20;
                Write("damaged.exe", damaged);
                std::string out;
                EXPECT_EQ(Run({"inspect", "--verify", Path("damaged.exe")}, &out), 1)
                    << "block " << b << " byte " << at;
                EXPECT_NE(out.find("Integrity: damaged: "), std::string::npos) << out;
                EXPECT_EQ(Run({"extract", Path("damaged.exe"), Path("dest")}), 1)
                    << "block " << b << " byte " << at;
                EXPECT_NE(error_.find("was left as it was"), std::string::npos) << error_;
                ExpectNoTrace("dest");
            }
        }
    }
}

// With the checksum off and block checks never, the report counts 4 stored blocks that nothing
// covers; inspect still exits 0 and extract still writes the files, warning on standard error
// instead of refusing.
TEST_F(PackIntegrity, StoredBlocksNoChecksumCoversAreNotVerifiable) {
    Build("old.exe", {"--checksum", "off", "--block-checks", "never"});
    std::string report;
    ASSERT_EQ(Run({"inspect", "--verify", Path("old.exe")}, &report), 0) << error_;
    EXPECT_TRUE(HasLine(report, "Integrity: checksum off (stored 1234); 4 stored blocks not "
                                "verifiable (no checksum or zlib check covers them), every other "
                                "block verified"))
        << report;
    std::string out;
    ASSERT_EQ(Run({"extract", Path("old.exe"), Path("dest")}, &out), 0) << error_;
    EXPECT_NE(error_.find("warning: " + Path("old.exe") + ": 4 stored block(s) are not verifiable"),
              std::string::npos)
        << error_;
    EXPECT_EQ(Read("dest/noise.bin"), Read("src/noise.bin"));

    // With the checksum, the same blocks are covered.
    Build("summed.exe", {"--block-checks", "never"});
    ASSERT_EQ(Run({"inspect", "--verify", Path("summed.exe")}, &report), 0) << error_;
    EXPECT_TRUE(HasLine(report, "Integrity: checksum verified; every block verified")) << report;
    ASSERT_EQ(Run({"inspect", Path("summed.exe")}, &report), 0) << error_;
    EXPECT_TRUE(HasLine(report, "Integrity: checksum verified")) << report;
}

// A refusal after files were written leaves the destination as it was:
// missing, or an empty folder.
TEST_F(PackIntegrity, ExtractRefusedMidwayLeavesTheDestinationUntouched) {
    // The checksum is off so that only the damaged block's own zlib check can catch the flipped
    // bit.
    Build("good.exe", {"--checksum", "off"});
    std::string report;
    ASSERT_EQ(Run({"inspect", "--blocks", Path("good.exe")}, &report), 0);
    const std::vector<Block> blocks = FileBlocks(report);
    ASSERT_GE(blocks.size(), 3u);
    // The last block is damaged: the ones before it were written.
    std::string damaged = Read("good.exe");
    damaged[blocks.back().offset + 4 + uint64_t(blocks.back().length) / 2] ^= 1;
    Write("damaged.exe", damaged);

    ASSERT_EQ(mkdir(Path("empty").c_str(), 0755), 0);
    // Three kinds of destination: one that does not exist, an existing empty folder, and one whose
    // parent folders are missing too; each must fail with status 1 and print no extracted: line.
    for (const char* dest : {"new", "empty", "deep/er/new"}) {
        EXPECT_EQ(Run({"extract", Path("damaged.exe"), Path(dest)}, &report), 1) << dest;
        EXPECT_NE(error_.find("is damaged: "), std::string::npos) << error_;
        EXPECT_EQ(report.find("extracted:"), std::string::npos) << report;
    }
    // deep is checked rather than deep/er/new, so parent folders made for the extraction must be
    // gone as well.
    ExpectNoTrace("new");
    ExpectNoTrace("deep");
    DIR* empty = opendir(Path("empty").c_str());
    ASSERT_NE(empty, nullptr);
    int entries = 0;
    while (readdir(empty))
        ++entries;
    closedir(empty);
    EXPECT_EQ(entries, 2); // "." and ".."

    // A write that fails: a file stands where a folder must go.
    PackageDescription clash;
    // a.txt is stored as a file, then a.txt\b.txt needs a.txt as a folder, so the second write
    // fails after the first succeeded.
    clash.updateList = "|u|";
    clash.blocks = fixtures::StoredBlock(fixtures::FileContent("|a.txt|0|", "file")) +
                   fixtures::StoredBlock(fixtures::FileContent("|a.txt\\b.txt|0|", "below"));
    Write("clash.exe", fixtures::Build(clash));
    EXPECT_EQ(Run({"extract", Path("clash.exe"), Path("new")}), 1);
    // The message shows the name with its backslash doubled, as in the escaped string.
    EXPECT_NE(error_.find("cannot write \"a.txt\\\\b.txt\""), std::string::npos) << error_;
    ExpectNoTrace("new");

    // Undamaged, the same package lands where it was asked to.
    ASSERT_EQ(Run({"extract", Path("good.exe"), Path("empty")}, &report), 0) << error_;
    EXPECT_EQ(Read("empty/noise.bin"), Read("src/noise.bin"));
    EXPECT_TRUE(HasLine(report, "run: \"setup.exe*\"")) << report;
    ExpectNoTrace("new");
}

} // namespace
} // namespace zelkor
