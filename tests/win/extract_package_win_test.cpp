/*
 * Runs ExtractPackage on Windows against packages built by the real builder. Each test's SetUp
 * writes a small source tree under src with fixed DOS dates and resets the shared progress
 * counters. Pack then turns src into one or more volume files, Extract unpacks the first volume
 * into out, and the checks compare contents, dates, the run entry, progress and the agent copy.
 * Further cases cover split volumes, LZMA solid groups on both decoder threads, files already
 * present in the destination, and a name that climbs out of it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "../unit/package_fixtures.h"
#include "pack_files.h"
#include "package/extract_package.h"
#include "package/file_info.h"
#include "package/volume_names.h"
#include "util/file_helpers.h"
#include "test_folder.h"
#include "util/win_handles.h"
#include "volume_layout.h"

namespace zelkor {
namespace {

// Incompressible bytes, the same on every run.
Text Noise(size_t size) {
    // A linear congruential generator with the fixed seed 7 gives the same bytes on every run.
    // Taking bits from 23 upward avoids the weak low bits, so the data does not compress.
    Text bytes(size, '\0');
    uint32_t seed = 7;
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = char(seed >> 23);
    }
    return bytes;
}

// 14 January 2019 13:37:42 and 2 January 2007 08:00:00, local time.
constexpr uint32_t kEngineDate =
    uint32_t((39 << 9) | (1 << 5) | 14) << 16 | (13 << 11) | (37 << 5) | 21;
// Both constants hold a DOS date in the high word (years since 1980 from bit 9, month from bit 5,
// then day) and a DOS time in the low word (hour from bit 11, minute from bit 5, then seconds
// halved). So 21 in kEngineDate stands for 42 seconds.
constexpr uint32_t kDataDate = uint32_t((27 << 9) | (1 << 5) | 2) << 16 | (8 << 11);

// Counts SetRange calls and Step calls, and keeps the last high value. high stays -1 until a range
// is set.
struct Steps {
    int ranges = 0;
    int high = -1;
    int steps = 0;
};
// It is global because the recorder that updates it is global and handed out by pointer, and SetUp
// resets it for each test.
Steps progress;

class ProgressRecorder final : public ProgressBar {
  public:
    void SetRange(int high, int, const Text&) override {
        ++progress.ranges;
        progress.high = high;
    }
    void Step(const Text&) override { ++progress.steps; }
};
ProgressRecorder recorder;

class ExtractPackageWinTest : public FolderTest {
  protected:
    ExtractPackageWinTest() : FolderTest("ep_") {}

    void SetUp() override {
        FolderTest::SetUp();
        // If the folder setup failed fatally, nothing is written into a folder that may not exist.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ForceDirectories(Path("src\\sub")));
        ASSERT_TRUE(WriteFileText(Path("src\\setup.exe"), Text(30000, 'e'), kEngineDate, false));
        ASSERT_TRUE(WriteFileText(Path("src\\sub\\data.bin"), Noise(100000), kDataDate, false));
        // An empty file checks that zero-length entries are still created, with their date.
        ASSERT_TRUE(WriteFileText(Path("src\\empty.txt"), Text(), kDataDate, false));
        progress = Steps();
    }

    // Packs src with the builder into `name` and its further volumes.
    size_t Pack(const Text& name, uint64_t volumeSize,
                Compression compression = Compression::Zlib) {
        std::vector<PackedFile> files;
        std::string error;
        EXPECT_TRUE(CollectFiles({Path("src")}, &files, &error)) << error;
        // setup.exe is marked to run with "/S", which extraction later reports as "setup.exe* /S".
        EXPECT_TRUE(MarkRunEntry("setup.exe /S", &files, &error)) << error;
        PackageDescription package;
        package.updateList = "|u|";
        package.fileCount = uint32_t(files.size());
        LayoutOptions layout;
        // volumeSize 0 gives a single volume, as the first test asserts.
        layout.pieceSize = 32768;
        layout.volumeSize = volumeSize;
        layout.compression = compression;
        std::vector<std::string> volumes;
        EXPECT_TRUE(BuildVolumes(fixtures::FakeStub(), package, files, layout, &volumes, &error))
            << error;
        for (size_t i = 0; i < volumes.size(); ++i) {
            // The first volume keeps the given name. Later ones are named from its base with
            // numbers from 2, so "pkg.exe.001" is followed by "pkg.exe.002".
            const Text volume =
                i == 0 ? Path(name) : VolumeFileName(VolumeBaseName(Path(name)), int(i + 1));
            EXPECT_TRUE(WriteFileText(volume, volumes[i], 0, false)) << volume;
        }
        return volumes.size();
    }
    ExtractOutcome Extract(const Text& volume, const Text& agent = Text()) {
        ExtractOptions options;
        options.volumePath = Path(volume);
        options.destination = Path("out");
        options.agentName = agent;
        options.progress = &recorder;
        return ExtractPackage(options);
    }
    void ExpectFilesExtracted() {
        EXPECT_EQ(ReadFileText(Path("out\\setup.exe"), 0, 0), Text(30000, 'e'));
        EXPECT_EQ(ReadFileText(Path("out\\sub\\data.bin"), 0, 0), Noise(100000));
        EXPECT_TRUE(FileExists(Path("out\\empty.txt")));
        EXPECT_EQ(FileSizeByName(Path("out\\empty.txt")), 0);
        // setup.exe is compared with its source file's time. The other two must carry kDataDate
        // exactly.
        EXPECT_EQ(FileDosDateTime(Path("out\\setup.exe")), FileDosDateTime(Path("src\\setup.exe")));
        EXPECT_EQ(FileDosDateTime(Path("out\\sub\\data.bin")), kDataDate);
        EXPECT_EQ(FileDosDateTime(Path("out\\empty.txt")), kDataDate);
    }
};

TEST_F(ExtractPackageWinTest, WritesFilesWithTheirTimesTheRunEntryAndTheAgent) {
    ASSERT_EQ(Pack("pkg.exe", 0), 1u);
    const ExtractOutcome outcome = Extract("pkg.exe", "C:\\App\\agent.exe");
    EXPECT_TRUE(outcome.packageValid) << outcome.damage;
    EXPECT_EQ(outcome.runEntry, "setup.exe* /S");
    ExpectFilesExtracted();
    // Three packed files give a range of 3 and three steps.
    EXPECT_EQ(progress.high, 3);
    EXPECT_EQ(progress.steps, 3);

    // Passing an agent name makes extraction write out\agent.exe. It carries the package,
    // auto-update 1, the package's update list "|u|", and the date of pkg.exe.
    const TGFileInfo agent(Path("out\\agent.exe"));
    EXPECT_TRUE(agent.HasPackage());
    EXPECT_EQ(agent.AutoUpdateProg(), 1);
    EXPECT_EQ(agent.UpdateList(), "|u|");
    EXPECT_EQ(FileDosDateTime(Path("out\\agent.exe")), FileDosDateTime(Path("pkg.exe")));
}

TEST_F(ExtractPackageWinTest, ContinuesIntoFurtherVolumes) {
    // Over 130000 bytes of files, mostly incompressible, in 40000-byte volumes need at least three
    // volumes.
    ASSERT_GE(Pack("pkg.exe.001", 40000), 3u);
    EXPECT_TRUE(FileExists(Path("pkg.exe.002")));
    const ExtractOutcome outcome = Extract("pkg.exe.001");
    EXPECT_TRUE(outcome.packageValid) << outcome.damage;
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.runEntry, "setup.exe* /S");
    ExpectFilesExtracted();
}

// Enough groups for both decoder threads to take turns, in one volume and
// over several.
TEST_F(ExtractPackageWinTest, SolidGroupsDecodeOnTheirThreadsIntoWholeFiles) {
    Text large;
    // About 20 MiB of lines, whose numbers vary through line * 7919 mod 100003, give LZMA enough
    // data for several solid groups.
    for (int line = 0; large.size() < 20u << 20; ++line)
        large += "line " + IntToText(int64_t(line) * 7919 % 100003) + " of a large text\r\n";
    ASSERT_TRUE(WriteFileText(Path("src\\sub\\large.txt"), large, kDataDate, false));
    for (const uint64_t volumeSize : {uint64_t(0), uint64_t(300000)}) {
        SCOPED_TRACE(volumeSize);
        // Clearing out is needed because files already in the destination are left as found, as
        // the next test shows.
        RemoveDirTree(Path("out"), true); // the first round's files
        const Text name = volumeSize ? "lz.exe.001" : "lz.exe";
        ASSERT_GE(Pack(name, volumeSize, Compression::Lzma), volumeSize ? 2u : 1u);
        const ExtractOutcome outcome = Extract(name);
        EXPECT_TRUE(outcome.packageValid) << outcome.damage;
        EXPECT_EQ(outcome.runEntry, "setup.exe* /S");
        ExpectFilesExtracted();
        // EXPECT_TRUE with == keeps 20 MiB out of a failure message.
        EXPECT_TRUE(ReadFileText(Path("out\\sub\\large.txt"), 0, 0) == large);
        EXPECT_EQ(FileDosDateTime(Path("out\\sub\\large.txt")), kDataDate);
    }
}

TEST_F(ExtractPackageWinTest, CreatesFilesNewAndLetsGoOfThemAtTheEnd) {
    ASSERT_EQ(Pack("pkg.exe", 0), 1u);
    // A file of the package found in the destination: its four blocks are
    // not appended to it.
    ASSERT_TRUE(ForceDirectories(Path("out\\sub")));
    ASSERT_TRUE(WriteFileText(Path("out\\sub\\data.bin"), "found", 0, false));
    const ExtractOutcome outcome = Extract("pkg.exe");
    EXPECT_TRUE(outcome.packageValid) << outcome.damage;
    // The existing 5-byte "found" is neither replaced nor appended to.
    EXPECT_EQ(FileSizeByName(Path("out\\sub\\data.bin")), 5);
    EXPECT_TRUE(ReadFileText(Path("out\\sub\\data.bin"), 0, 0) == "found");
    EXPECT_EQ(ReadFileText(Path("out\\setup.exe"), 0, 0), Text(30000, 'e'));
    // Every file is closed once the extraction returns: the engine may
    // open it as it likes.
    for (const char* name : {"out\\setup.exe", "out\\empty.txt", "out\\sub\\data.bin"}) {
        // Share mode 0 asks for exclusive access, which fails while extraction still holds a
        // handle.
        const FileHandle file(CreateFileA(Path(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(file.Valid()) << name;
    }
}

TEST_F(ExtractPackageWinTest, RefusesANameThatLeavesTheDestination) {
    // A hand-made block names "..\evil.txt", one level above the destination.
    const Text content = Text("|..\\evil.txt|0|") + '\0' + "evil";
    PackageDescription package;
    package.updateList = "|u|";
    package.blocks = fixtures::U32Bytes(0u - uint32_t(content.size())) + content;
    std::string installer;
    std::string error;
    ASSERT_TRUE(BuildPackage(fixtures::FakeStub(), package, &installer, &error)) << error;
    ASSERT_TRUE(WriteFileText(Path("bad.exe"), installer, 0, false));
    const ExtractOutcome outcome = Extract("bad.exe");
    EXPECT_FALSE(outcome.packageValid);
    EXPECT_NE(outcome.damage, "");
    // evil.txt would land in the test folder beside out, so its absence shows nothing was written
    // outside.
    EXPECT_FALSE(FileExists(Path("evil.txt")));
}

} // namespace
} // namespace zelkor
