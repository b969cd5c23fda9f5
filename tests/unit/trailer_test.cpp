/*
 * Tests how a package trailer is located and read from byte sources built by the package fixtures.
 * The trailer ends at the logical end, whose size an image records in two halves at header offsets
 * 0xF8 and 0xFC, or else at the physical end, and its last dword gives its length. Bad sizes make
 * ReadTrailer fail with a zeroed record, and TGFileInfo then reports no package. Further tests
 * cover the two PE signatures, the checksum over the range before the trailer, the rule that
 * accepts a sum, and the space table lookup by cluster size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "package/file_info.h"
#include "package/trailer.h"
#include "package_fixtures.h"

namespace zelkor {
namespace {

using fixtures::Build;
using fixtures::FakeStub;
using fixtures::PutU32;
using fixtures::SparseByteSource;
using fixtures::U32At;
using fixtures::U32Bytes;

PackageDescription SmallPackage() {
    PackageDescription p;
    p.updateList = "|base|app.info|agent.exe|";
    return p;
}

// True when every byte of the record equals that of a value-initialized one, which is how a failed
// read must leave it.
bool IsZero(const TrailerRecord& r) {
    const TrailerRecord zero{};
    return std::memcmp(r.bytes, zero.bytes, sizeof r.bytes) == 0;
}

// Joins the four-byte U32Bytes form of each value in order, giving the checksum cases plain dword
// streams.
std::string Dwords(std::initializer_list<uint32_t> values) {
    std::string bytes;
    for (uint32_t v : values)
        bytes += U32Bytes(v);
    return bytes;
}

TEST(ReadTrailer, FoundAtThePhysicalEndWhenNoLogicalSizeIsRecorded) {
    PackageDescription p = SmallPackage();
    // With no logical size written, ReadLogicalSize gives 0, so the trailer must end at the
    // physical end of the file.
    p.writeLogicalSize = false;
    p.fileCount = 7;
    p.flags = kFlagMoreVolumes;
    p.webInstaller = 3;
    const std::string image = Build(p);
    MemoryByteSource source(image);
    ASSERT_EQ(ReadLogicalSize(source), 0u);

    TrailerRecord r{};
    TrailerPlace place;
    ASSERT_TRUE(ReadTrailer(source, r, &place));
    // The start lies 74 bytes back from the end, matching the TrailerSize read below; logicalEnd
    // is the file size because no logical size is recorded.
    EXPECT_EQ(place.start, image.size() - 74);
    EXPECT_EQ(place.logicalEnd, image.size());
    EXPECT_EQ(r.Reserved0(), 1);
    EXPECT_EQ(r.ListCount(), 2);
    EXPECT_EQ(r.DataOffset(), 0x300u);
    EXPECT_EQ(r.FileCount(), 7u);
    EXPECT_EQ(r.Magic(), PackageMagic);
    EXPECT_EQ(r.Flags(), kFlagMoreVolumes);
    EXPECT_EQ(r.WebInstaller(), 3);
    EXPECT_EQ(r.TrailerSize(), 74u);
    // Wiring only: ComputeChecksum wrote this sum too; its arithmetic is checked
    // independently once, by ComputeChecksum.HandComputedSums (trailer_test.cpp).
    EXPECT_EQ(ComputeChecksum(source, r.TrailerSize()), r.Checksum());
}

TEST(ReadTrailer, SignedInstallerIsReadAtTheLogicalEndAndItsChecksumIgnoresTheSignature) {
    PackageDescription p = SmallPackage();
    const std::string plain = Build(p);
    // The signature ends in a decoy size, as if it were a trailer.
    p.afterLogicalEnd = std::string(5000, '\x5A') + U32Bytes(74);
    const std::string signedImage = Build(p);
    ASSERT_EQ(signedImage.size(), plain.size() + 5004);

    MemoryByteSource plainSource(plain);
    MemoryByteSource signedSource(signedImage);
    // The recorded logical size equals the size of the unsigned image, so the trailer is sought
    // before the signature and the decoy at the physical end is never used.
    EXPECT_EQ(ReadLogicalSize(signedSource), plain.size());
    TrailerRecord r{};
    TrailerPlace place;
    ASSERT_TRUE(ReadTrailer(signedSource, r, &place));
    EXPECT_EQ(place.start, plain.size() - 74);
    EXPECT_EQ(r.Magic(), PackageMagic);
    // Wiring only: ComputeChecksum wrote this sum too; its arithmetic is checked
    // independently once, by ComputeChecksum.HandComputedSums (trailer_test.cpp).
    EXPECT_EQ(ComputeChecksum(signedSource, 74), ComputeChecksum(plainSource, 74));
    EXPECT_EQ(ComputeChecksum(signedSource, 74), r.Checksum());
}

TEST(ReadTrailer, ShortTrailerFillsOnlyItsBytes) {
    PackageDescription p = SmallPackage();
    p.spaceTableGiven = true;
    for (int i = 0; i < kSpaceTableEntries; ++i)
        p.spaceTable[i] = 10 + i;
    // These are set only to show they are not read: with a 40-byte trailer, the flags, the four
    // option bytes and the later table entries all come back zero.
    p.flags = 0x1F;
    p.webInstaller = p.confirmDownload = p.createAgent = p.autoUpdateProg = 1;
    // Forty bytes: 36 of record data, then the size dword in bytes 36 to 39, which the assertion
    // below reads at the end of the image.
    p.trailerSize = 40;
    const std::string image = Build(p);
    ASSERT_EQ(U32At(image, image.size() - 4), 40u);

    MemoryByteSource source(image);
    TrailerRecord r{};
    ASSERT_TRUE(ReadTrailer(source, r));
    EXPECT_EQ(r.TrailerSize(), 40u);
    EXPECT_EQ(r.Magic(), PackageMagic);
    // Bytes 28-35 are the first two entries; nothing after byte 35 is read.
    EXPECT_EQ(r.SpaceTable(0), 10u);
    EXPECT_EQ(r.SpaceTable(1), 11u);
    for (int i = 2; i < kSpaceTableEntries; ++i)
        EXPECT_EQ(r.SpaceTable(i), 0u) << i;
    EXPECT_EQ(r.Flags(), 0);
    EXPECT_EQ(r.WebInstaller() + r.ConfirmDownload() + r.CreateAgent() + r.AutoUpdateProg(), 0);
    // Wiring only: ComputeChecksum wrote this sum too; its arithmetic is checked
    // independently once, by ComputeChecksum.HandComputedSums (trailer_test.cpp).
    EXPECT_TRUE(ChecksumPasses(ComputeChecksum(source, r.TrailerSize()), r.Checksum()));
}

TEST(ReadTrailer, ListCountZeroReadsAsTwo) {
    PackageDescription p = SmallPackage();
    p.listCount = 0;
    const std::string image = Build(p);
    // Byte 1 of the trailer, 74 bytes before the end, holds the list count; it really is 0 in the
    // file, so the 2 read back comes from ReadTrailer itself.
    ASSERT_EQ(image[image.size() - 74 + 1], 0);
    MemoryByteSource source(image);
    TrailerRecord r{};
    ASSERT_TRUE(ReadTrailer(source, r));
    EXPECT_EQ(r.ListCount(), 2);
}

TEST(ReadTrailer, ImpossibleTrailersReadAsNoPackage) {
    PackageDescription p = SmallPackage();
    const std::string withLogical = Build(p);
    p.writeLogicalSize = false;
    const std::string physicalOnly = Build(p);
    const uint32_t size = static_cast<uint32_t>(withLogical.size());

    const struct {
        const char* name;
        const std::string& base;
        std::function<void(std::string&)> damage;
        // Left out in most cases below, so it defaults to false and those images must be refused.
        bool accepted;
    } cases[] = {
        // Controls: the undamaged bases are read, so each refusal below is
        // the damage's doing.
        {"undamaged, physical end", physicalOnly, [](std::string&) {}, true},
        {"undamaged, logical end", withLogical, [](std::string&) {}, true},
        {"size 0", physicalOnly, [](std::string& f) { PutU32(f, f.size() - 4, 0); }},
        {"size 3", physicalOnly, [](std::string& f) { PutU32(f, f.size() - 4, 3); }},
        {"size 4", physicalOnly, [](std::string& f) { PutU32(f, f.size() - 4, 4); }},
        {"size beyond the file", physicalOnly,
         [](std::string& f) { PutU32(f, f.size() - 4, static_cast<uint32_t>(f.size() + 1)); }},
        {"size 0xFFFFFFFF", physicalOnly,
         [](std::string& f) { PutU32(f, f.size() - 4, 0xFFFFFFFFu); }},
        {"size beyond the logical end", withLogical,
         [size](std::string& f) {
             // The size dword now claims one byte more than the logical size. The 100 appended
             // zeros keep that within the physical file, and the low half at 0xFC pins the logical
             // end to the old size, so only the logical limit is broken.
             PutU32(f, size - 4, size + 1);
             f += std::string(100, '\0');
             PutU32(f, 0xFC, size);
         }},
        {"logical size beyond the file", withLogical,
         [](std::string& f) { PutU32(f, 0xFC, static_cast<uint32_t>(f.size() + 1)); }},
        {"logical size above 4 GiB", withLogical, [](std::string& f) { PutU32(f, 0xF8, 1); }},
        {"logical size 3", withLogical, [](std::string& f) { PutU32(f, 0xFC, 3); }},
        {"three-byte file", physicalOnly, [](std::string& f) { f = "MZ!"; }},
        {"empty file", physicalOnly, [](std::string& f) { f.clear(); }},
    };
    for (const auto& c : cases) {
        std::string image = c.base;
        c.damage(image);
        MemoryByteSource source(image);
        TrailerRecord r{};
        if (c.accepted) {
            EXPECT_TRUE(ReadTrailer(source, r)) << c.name;
            EXPECT_TRUE(TGFileInfo(source).HasPackage()) << c.name;
            continue;
        }
        EXPECT_FALSE(ReadTrailer(source, r)) << c.name;
        // A refused read must zero the record, and TGFileInfo must report the same refusal with an
        // empty record and an empty update list.
        EXPECT_TRUE(IsZero(r)) << c.name;
        const TGFileInfo info(source);
        EXPECT_FALSE(info.HasPackage()) << c.name;
        EXPECT_TRUE(IsZero(info.Record())) << c.name;
        EXPECT_EQ(info.UpdateList(), "") << c.name;
        // r is zero here, so the checksum is asked for with trailer size 0 over a damaged or empty
        // source.
        ComputeChecksum(source, r.TrailerSize()); // must not crash either
    }
}

TEST(ReadTrailer, UsesSixtyFourBitPositions) {
    // 5 GiB plus 500 bytes puts 1 in the high half at 0xF8 and 1 GiB plus 500 in the low half at
    // 0xFC, so positions cut to 32 bits would miss the trailer.
    const uint64_t logical = (5ull << 30) + 500; // beyond 4 GiB
    TrailerRecord record{};
    record.SetMagic(PackageMagic);
    record.SetFileCount(9);
    record.SetTrailerSize(74);
    const std::string trailer(reinterpret_cast<const char*>(record.bytes), 74);

    std::string header = FakeStub(0x200);
    PutU32(header, 0xF8, static_cast<uint32_t>(logical >> 32));
    PutU32(header, 0xFC, static_cast<uint32_t>(logical));
    // The physical end lies 1000 bytes past the logical end, so finding the trailer at logical -
    // 74 shows that the recorded size was used.
    SparseByteSource pe(logical + 1000);
    pe.Place(0, header);
    pe.Place(logical - 74, trailer);
    TrailerRecord r{};
    TrailerPlace place;
    ASSERT_TRUE(ReadTrailer(pe, r, &place));
    EXPECT_EQ(place.start, logical - 74);
    EXPECT_EQ(r.FileCount(), 9u);

    // Not an image: the physical end counts, also past 4 GiB.
    SparseByteSource plain(logical);
    plain.Place(logical - 74, trailer);
    TrailerRecord q{};
    ASSERT_TRUE(ReadTrailer(plain, q, &place));
    EXPECT_EQ(place.start, logical - 74);
    EXPECT_EQ(q.FileCount(), 9u);
}

TEST(PeImage, NeedsBothSignaturesAtTheirPlaces) {
    std::string peAt80 = FakeStub();
    // The bytes at 0x100 and 0x101 are cleared and "PE" is written at 0x80 instead, a place
    // IsPeImage must not accept.
    peAt80[0x100] = peAt80[0x101] = 0;
    peAt80[0x80] = 'P';
    peAt80[0x81] = 'E';
    // A 0x101-byte copy ends one byte into the two-byte signature at 0x100, and swapping MZ to ZM
    // breaks the first signature.
    const struct {
        const char* name;
        std::string bytes;
        bool pe;
    } cases[] = {
        {"stub", FakeStub(), true},
        {"PE header at 0x80", peAt80, false},
        {"cut before 0x102", FakeStub().substr(0, 0x101), false},
        {"no MZ", "ZM" + FakeStub().substr(2), false},
    };
    for (const auto& c : cases) {
        MemoryByteSource source(c.bytes);
        EXPECT_EQ(IsPeImage(source), c.pe) << c.name;
    }
}

TEST(LogicalSize, HighHalfAtF8LowHalfAtFc) {
    std::string image = FakeStub();
    PutU32(image, 0xF8, 1);
    PutU32(image, 0xFC, 2);
    MemoryByteSource source(image);
    // A high half of 1 and a low half of 2 combine to 2^32 + 2.
    EXPECT_EQ(ReadLogicalSize(source), 0x100000002ull);
    EXPECT_EQ(LogicalSizeOfImage(image), 0x100000002ull);
    // A two-byte image is too short to hold either half and gives 0, the same result as an image
    // with no size recorded.
    EXPECT_EQ(LogicalSizeOfImage("MZ"), 0u);
}

TEST(ComputeChecksum, HandComputedSums) {
    std::string blockAndMore;
    // 1028 dwords of value 1: one 1024-dword block plus four more, 4112 bytes in all.
    for (int i = 0; i < 1028; ++i)
        blockAndMore += U32Bytes(1);
    // In "wraps", trailer size 0 leaves R = 20, so 0xFFFFFFFF + 2 wraps to 1 and the zeros add
    // nothing. In "empty", a trailer longer than the data gives 0 rather than a range below zero.
    const struct {
        const char* name;
        std::string bytes;
        uint32_t trailerSize;
        uint32_t sum;
    } cases[] = {
        // R = 20: dwords are added while R stays above 4 after taking them.
        {"small", Dwords({1, 2, 3, 4, 5, 6}), 4, 1 + 2 + 3},
        // 1024 dwords, 1234 for the full block (R = 12 left), then one more.
        {"one full block", blockAndMore, 4, 1024 + 1234 + 1},
        {"wraps", Dwords({0xFFFFFFFFu, 2, 0, 0, 0}), 0, 1},
        {"empty", "", 74, 0},
    };
    for (const auto& c : cases) {
        MemoryByteSource source(c.bytes);
        EXPECT_EQ(ComputeChecksum(source, c.trailerSize), c.sum) << c.name;
    }
}

TEST(ComputeChecksum, SkipsTheHeaderAndIgnoresAPartialDword) {
    // Logical size (low half) far beyond the data, so the range never ends.
    std::string image = FakeStub(0x200);
    PutU32(image, 0xFC, 10000);
    // The two 0xFF bytes after the dword make less than a dword, so they are not added.
    image += U32Bytes(0x01020304) + "\xFF\xFF";
    MemoryByteSource source(image);
    const uint32_t sum = ComputeChecksum(source, 74);
    EXPECT_EQ(sum, 0x01020304u + 1234u);

    // A flip at 0x180 must leave the sum alone while one at 0x200 changes it, so summing begins at
    // 0x200 here.
    image[0x180] ^= 0x55;
    EXPECT_EQ(ComputeChecksum(source, 74), sum);
    image[0x200] ^= 0x55;
    EXPECT_NE(ComputeChecksum(source, 74), sum);
}

TEST(ComputeChecksum, FilesAbove50MiBAreNotChecked) {
    // One byte over 50 MiB (52428800 bytes) switches the check off altogether.
    SparseByteSource above(52428801);
    EXPECT_EQ(ComputeChecksum(above, 74), kChecksumOff);
    // Exactly 50 MiB of zeros is summed: 1234 for each block but the last.
    SparseByteSource limit(52428800);
    // 52428800 bytes are 12800 blocks of 4096, giving 12799 bonuses of 1234, and the zero data
    // adds nothing.
    EXPECT_EQ(ComputeChecksum(limit, 74), 12799u * 1234u);
}

TEST(ComputeChecksum, VerdictFollowsBytesInTheCheckedRangeOnly) {
    PackageDescription p = SmallPackage();
    p.afterLogicalEnd = std::string(100, '\x11');
    const std::string image = Build(p);
    const size_t logicalEnd = image.size() - 100;
    // SIZE_MAX marks the control case, in which no byte is flipped.
    const size_t unchanged = SIZE_MAX;
    // 0x300 is the data offset the fixture records, as the first test reads. The language table
    // and the update list lie after it, inside the checked range, while bytes past the logical end
    // lie outside it.
    const struct {
        const char* name;
        size_t offset;
        bool passes;
    } cases[] = {
        {"unchanged", unchanged, true},        {"DOS header (skipped)", 0x180, true},
        {"stub body", 0x200, false},           {"language table", 0x300 + 4, false},
        {"update list", 0x300 + 9 + 2, false}, {"after the logical end", logicalEnd + 10, true},
    };
    for (const auto& c : cases) {
        std::string changed = image;
        if (c.offset != unchanged) changed[c.offset] ^= 0x01;
        MemoryByteSource source(changed);
        TrailerRecord r{};
        ASSERT_TRUE(ReadTrailer(source, r)) << c.name;
        EXPECT_EQ(ChecksumPasses(ComputeChecksum(source, r.TrailerSize()), r.Checksum()), c.passes)
            << c.name;
    }
}

TEST(ChecksumPasses, EqualOrEitherSideSwitchedOff) {
    EXPECT_TRUE(ChecksumPasses(5, 5));
    EXPECT_FALSE(ChecksumPasses(5, 6));
    // A sum of 1234 on either side passes however far the other side differs.
    EXPECT_TRUE(ChecksumPasses(1234, 6));
    EXPECT_TRUE(ChecksumPasses(6, 1234));
}

TEST(SpaceNeeded, LargestEntryWhoseUnitFitsTheCluster) {
    TrailerRecord r{};
    for (int i = 0; i < kSpaceTableEntries; ++i)
        r.SetSpaceTable(i, 1000 + i);
    // Entry i serves a unit that doubles from 512 at entry 1 to 65536 at entry 8. So 4095, below
    // 4096, takes entry 3; clusters below 512, 0 among them, take entry 0; and every cluster from
    // 65536 up stays at entry 8.
    const struct {
        uint32_t cluster;
        uint32_t needed;
    } cases[] = {
        {0, 1000},    {511, 1000},   {512, 1001},   {1024, 1002},   {4095, 1003},
        {4096, 1004}, {65535, 1007}, {65536, 1008}, {131072, 1008}, {0xFFFFFFFFu, 1008},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpaceNeededForCluster(r, c.cluster), c.needed) << c.cluster;
}

} // namespace
} // namespace zelkor
