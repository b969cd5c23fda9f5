// Solid groups from the builder's encoder through the extraction, and what
// a reader refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "extract_fixture.h"
#include "group_encoder.h"
#include "package/block_stream.h"
#include "package/solid_group.h"
#include "package/x86_filter.h"

namespace zelkor {
namespace {

using fixtures::D;
using fixtures::ExtractTest;
using fixtures::FileContent;
using fixtures::Installer;
using fixtures::kStamp;
using fixtures::LengthBytes;
using fixtures::MemoryExtractHost;
using fixtures::Pattern;
using fixtures::StoredBlock;
using fixtures::ZlibBlock;

// An i386 image full of near calls, as the converter finds them.
std::string FakeX86Image(size_t size) {
    // Builds a minimal MZ header whose field at 0x3C points to a PE signature at 0x80 with the
    // i386 machine word. Size must exceed 0x86 for the writes to stay inside the string.
    std::string image = Pattern(size, 3);
    image[0] = 'M';
    image[1] = 'Z';
    fixtures::PutU32(image, 0x3C, 0x80);
    image.replace(0x80, 6, std::string("PE\0\0\x4C\x01", 6));
    // Calls of a few functions from everywhere: relative, each call's
    // bytes differ; absolute, they repeat.
    for (size_t at = 0x200; at + 5 < size; at += 37) {
        // Stepping by 37 makes at % 4 cycle, so calls go to only four targets (0x1000, 0x1400,
        // 0x1800, 0x1C00). The stored rel32 is taken from the next instruction. For example, at
        // 0x200 the target is 0x1000 and the stored value is 0x1000 - 0x205 = 0xDFB.
        const uint32_t target = 0x1000 + uint32_t(at % 4) * 0x400;
        image[at] = '\xE8';
        fixtures::PutU32(image, at + 1, target - uint32_t(at + 5));
    }
    return image;
}

// The head puts the name and kStamp between bars and ends it with one NUL byte. The flag asks the
// encoder to apply the x86 conversion to this piece's data.
GroupPiece Piece(const std::string& name, const std::string& data, bool x86 = false) {
    return {"|" + name + "|" + std::to_string(kStamp) + "|" + std::string(1, '\0'), data, x86};
}

// Pieces are added in the given order, which is the order extraction must write them. A failed
// encode records a test failure with the encoder's error and returns whatever the block holds.
std::string Group(const std::vector<GroupPiece>& pieces) {
    SolidGroup group;
    for (const GroupPiece& piece : pieces)
        group.Add(piece);
    std::string block, error;
    EXPECT_TRUE(EncodeGroupBlock(group, &block, &error)) << error;
    return block;
}

// Encodes caller-made content directly, so tests can forge entry streams a SolidGroup would never
// produce.
std::string RawGroup(const std::string& content) {
    std::string block, error;
    EXPECT_TRUE(EncodeGroupContent(content, &block, &error)) << error;
    return block;
}

// Lays out a 32-bit size, one form byte, then the bytes. The size is not derived from
// bytes.size(), so a mismatch can be built on purpose.
std::string Entry(uint32_t size, uint8_t form, const std::string& bytes) {
    return fixtures::U32Bytes(size) + char(form) + bytes;
}

// Decodes each job only when it is awaited, so that the extraction must
// keep its order and its two slots by itself.
class LateDecodingHost : public MemoryExtractHost {
  public:
    // Only records the job. The expectation fails if extraction starts a slot again before
    // awaiting it, and most keeps the highest number of jobs in flight at once.
    void StartDecode(int slot, GroupJob& job) override {
        EXPECT_EQ(jobs[slot], nullptr) << slot;
        jobs[slot] = &job;
        inFlight += 1;
        most = std::max(most, inFlight);
    }
    // The decode runs only here, at the await. Awaiting an empty slot returns with nothing
    // changed.
    void AwaitDecode(int slot) override {
        if (!jobs[slot]) return;
        DecodeGroup(*jobs[slot]);
        jobs[slot] = nullptr;
        inFlight -= 1;
    }
    GroupJob* jobs[kDecodeSlots] = {};
    int inFlight = 0;
    int most = 0;
};

// Each piece's head carries kStamp, so the files from groups must get it as their DOS date.
// Large.bin is split over two groups and must come out whole, with the first group's 10000 bytes
// first. The zlib block between groups must still be read in its turn. The run entry keeps its
// text after the name, while the file is written as setup.exe.
TEST_F(ExtractTest, SolidGroupsWriteTheirFilesAsBlocksWould) {
    const std::string image = FakeX86Image(50000);
    const std::string large = Pattern(30000, 5);
    const std::string blocks =
        Group({Piece("setup.exe* /S", "engine"), Piece("a.txt", "alpha"),
               Piece("lib\\x.dll", image, true), Piece("large.bin", large.substr(0, 10000))}) +
        Group({Piece("large.bin", large.substr(10000)), Piece("empty.txt", "")}) +
        ZlibBlock(FileContent("|z.txt|0|", "a zlib block among groups")) +
        Group({Piece("last.txt", "last")});
    Put(fixtures::kVolume1, Installer(blocks, 7));
    const ExtractOutcome outcome = Run();
    EXPECT_TRUE(outcome.packageValid) << outcome.damage;
    EXPECT_EQ(outcome.runEntry, "setup.exe* /S");
    const std::map<std::string, std::string> expected =
        InDest({{"setup.exe", "engine"},
                {"a.txt", "alpha"},
                {"lib\\x.dll", image},
                {"large.bin", large},
                {"empty.txt", ""},
                {"z.txt", "a zlib block among groups"},
                {"last.txt", "last"}});
    EXPECT_EQ(Written(), expected);
    for (const char* name : {"setup.exe", "lib\\x.dll", "large.bin", "empty.txt", "last.txt"})
        EXPECT_EQ(host.files[D(name)].dosDate, kStamp) << name;
    EXPECT_EQ(host.Steps(), 7);
}

// The targets repeat once made absolute, so the converted group must be smaller than the same
// image stored unconverted. Decoding must then still give back the original image.
TEST(SolidGroup, TheX86ConversionPaysAndIsUndone) {
    const std::string image = FakeX86Image(200000);
    const std::string converted = Group({Piece("x.dll", image, true)});
    EXPECT_LT(converted.size(), Group({Piece("x.dll", image)}).size());
    MemoryByteSource source(converted);
    BlockFrame frame;
    Text problem;
    ASSERT_TRUE(ReadBlockFrame(source, 0, converted.size(), &frame, &problem)) << problem;
    ASSERT_TRUE(IsGroupBlock(frame));
    GroupJob job;
    // A sink that takes everything, needed only because ReadGroup reports the block's content
    // through one.
    struct : BlockContentSink {
        bool Content(const char*, size_t) override { return true; }
    } pace;
    ASSERT_TRUE(ReadGroup(source, frame, job, pace));
    ASSERT_TRUE(DecodeGroup(job)) << job.problem;
    size_t at = 0;
    const char* bytes = nullptr;
    size_t size = 0;
    // The one entry comes back as the same head-plus-data bytes FileContent gives for a plain
    // block. A second call must report no further entry.
    ASSERT_TRUE(NextGroupEntry(job.content, &at, &bytes, &size));
    EXPECT_EQ(std::string(bytes, size),
              FileContent("|x.dll|" + std::to_string(kStamp) + "|", image));
    EXPECT_FALSE(NextGroupEntry(job.content, &at, &bytes, &size));
}

// All five groups continue all.bin, so any reordering of decoded groups changes its expected
// bytes.
TEST_F(ExtractTest, GroupsDecodeTwoAtATimeAndAreWrittenInOrder) {
    LateDecodingHost late;
    std::string blocks;
    std::map<std::string, std::string> expected;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bin";
        // Every file continued in the next group: order decides the bytes.
        blocks += Group({Piece("all.bin", Pattern(3000, i)), Piece(name, Pattern(100 + i, i))});
        expected[D("all.bin")] += Pattern(3000, i);
        expected[D(name)] = Pattern(100 + i, i);
    }
    // This test uses its own host in place of the fixture's, so it calls ExtractPackage directly
    // instead of Run.
    late.files[fixtures::kVolume1].data = Installer(blocks, 6);
    SaveFailures saveFailures;
    const ExtractOutcome outcome = ExtractPackage(options, late, saveFailures);
    EXPECT_TRUE(outcome.packageValid) << outcome.damage;
    std::map<std::string, std::string> written;
    // Everything the host holds except the installer volume counts as a written file.
    for (const auto& file : late.files)
        if (file.first != fixtures::kVolume1) written[file.first] = file.second.data;
    EXPECT_EQ(written, expected);
    // Reaching kDecodeSlots shows the slots were filled at once. A final count of zero shows every
    // started job was awaited.
    EXPECT_EQ(late.most, kDecodeSlots);
    EXPECT_EQ(late.inFlight, 0);
}

// Group blocks a reader must refuse, each between a file before and one
// after: the package is damaged, nothing of the group or after it is
// written, nothing is run.
TEST_F(ExtractTest, DamagedGroupsAreRefused) {
    // Each case below copies good and changes it. Offset 8 holds the content size, 12 the check
    // value and 16 the LZMA properties byte.
    const std::string good = Group({Piece("in.txt", Pattern(5000)), Piece("two.txt", "two")});
    const auto changed = [&good](size_t at, char value) {
        std::string bad = good;
        bad[at] = value;
        return bad;
    };
    const auto flipped = [&good](size_t at) {
        std::string bad = good;
        bad[at] ^= 0x40;
        return bad;
    };
    const std::string content = FileContent("|in.txt|0|", "data");
    const uint32_t size = uint32_t(content.size());
    // Keeps the first 21 bytes plus half of the rest, then rewrites the length at offset 0 so only
    // the LZMA stream is short. For example, a 121-byte block loses 50 bytes, leaving 71 bytes
    // with a length of 67.
    std::string cut = good.substr(0, good.size() - (good.size() - 21) / 2);
    fixtures::PutU32(cut, 0, uint32_t(cut.size() - 4));
    // A valid entry followed by 5000 filler bytes, with the frame length kept consistent so only
    // the excess itself is wrong.
    std::string padded = RawGroup(Entry(size, kEntryAsIs, content)) + std::string(5000, 'p');
    fixtures::PutU32(padded, 0, uint32_t(padded.size() - 4));
    std::string tooLarge = good;
    fixtures::PutU32(tooLarge, 8, kMaxGroupContent + 1);
    std::string oneShort = good;
    fixtures::PutU32(oneShort, 8, fixtures::U32At(good, 8) - 1);
    const struct {
        const char* what;
        std::string block;
    } cases[] = {
        {"LZMA data changed", flipped(good.size() / 2)},
        {"check value changed", flipped(12)},
        {"LZMA data cut short", cut},
        {"bytes beyond what the content allows", padded},
        {"content larger than any group", tooLarge},
        {"content size one short", oneShort},
        {"properties outside the format", changed(16, char(225))},
        {"properties that take megabytes of state", changed(16, char(8))},
        {"entry longer than the content", RawGroup(Entry(size + 1, kEntryAsIs, content))},
        {"entry head cut short",
         RawGroup(Entry(size, kEntryAsIs, content) + std::string(2, kEntryX86))},
        {"unknown entry form", RawGroup(Entry(size, 2, content))},
        {"converted entry without header", RawGroup(Entry(4, kEntryX86, "data"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh host per case, so files from an earlier case cannot satisfy this one's
        // expectations.
        host = MemoryExtractHost();
        Put(fixtures::kVolume1,
            Installer(StoredBlock(FileContent("|before.txt|0|", "b")) + c.block +
                          StoredBlock(FileContent("|run.exe*|0|", "r")),
                      3));
        const ExtractOutcome outcome = Run();
        EXPECT_FALSE(outcome.packageValid);
        EXPECT_NE(outcome.damage.find("(a solid group)"), std::string::npos) << outcome.damage;
        EXPECT_TRUE(outcome.runEntry.empty());
        // Only the file before the group may appear; run.exe* after it must not be written.
        EXPECT_EQ(Written(), InDest({{"before.txt", "b"}}));
    }
}

// A reader that knows only zlib blocks (every stub before groups) takes a
// group for a zlib stream and refuses it before any content comes out.
TEST(SolidGroup, AReaderOfZlibBlocksRefusesAGroupUnread) {
    const std::string group = Group({Piece("setup.exe*", "engine")});
    MemoryByteSource source(group);
    BlockFrame frame;
    Text problem;
    ASSERT_TRUE(ReadBlockFrame(source, 0, group.size(), &frame, &problem)) << problem;
    // The group's frame reads as compressed, so an older reader tries to inflate it. It must fail
    // with "does not inflate" before its sink sees a byte.
    EXPECT_TRUE(frame.Compressed());
    struct Recorder : BlockContentSink {
        bool Content(const char* bytes, size_t count) override {
            seen.append(bytes, count);
            return true;
        }
        std::string seen;
    } recorder;
    EXPECT_FALSE(StreamBlockContent(source, frame, recorder, &problem));
    EXPECT_NE(problem.find("does not inflate"), std::string::npos) << problem;
    EXPECT_EQ(recorder.seen, "");
}

} // namespace
} // namespace zelkor
