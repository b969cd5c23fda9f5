/*
 * Tests multi-volume extraction: the naming of following volumes, and an installer whose file
 * continues across volumes. The volumes are read when present, asked for through the host's prompt
 * when missing or when prompting is forced, and left unread when the prompt is cancelled.
 * MemoryExtractHost records prompts, ejected volumes, progress steps and AutoPlay refusals for the
 * checks. The last tests cover a first volume with another magic and a first volume that is
 * missing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract_fixture.h"
#include "package/volume_names.h"
#include "volume_layout.h"

namespace zelkor {
namespace {

using fixtures::D;
using fixtures::Description;
using fixtures::ExtractTest;
using fixtures::FileContent;
using fixtures::Installer;
using fixtures::kVolume1;
using fixtures::StoredBlock;
using fixtures::ZlibBlock;

// A last suffix of exactly three digits is dropped from the base, and the number is appended
// padded to three digits, so 1000 keeps four digits and a four-digit suffix such as .0010 stays
// part of the base.
TEST(VolumeNames, BaseNameAndSuffixes) {
    const struct {
        const char* first;
        int number;
        const char* expected;
    } cases[] = {
        {"D:\\setup.exe.001", 2, "D:\\setup.exe.002"}, {"D:\\setup.exe", 2, "D:\\setup.exe.002"},
        {"D:\\setup.exe", 10, "D:\\setup.exe.010"},    {"D:\\setup.exe", 250, "D:\\setup.exe.250"},
        {"D:\\setup.exe", 1000, "D:\\setup.exe.1000"}, {"D:\\a.001.001", 3, "D:\\a.001.003"},
        {"D:\\a.0010", 2, "D:\\a.0010.002"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeFileName(VolumeBaseName(c.first), c.number), c.expected) << c.first;
}

// big.bin is split between a stored block in volume 1 and a zlib block in volume 2, and the run
// entry setup.exe* is alone in volume 3.
class VolumesTest : public ExtractTest {
  protected:
    // Three volumes: a file continued from volume 1 into 2, one more in 3.
    void PutVolumes(bool second, bool third) {
        volumes[0] =
            Installer(StoredBlock(FileContent("|big.bin|0|", "first-")), 2, kFlagMoreVolumes);
        const PackageDescription more = Description("", 2, kFlagMoreVolumes);
        volumes[1] = BuildFollowingVolume(more, ZlibBlock(FileContent("|big.bin|0|", "second")));
        // Volume 3 lacks kFlagMoreVolumes, which ends the chain after it.
        volumes[2] = BuildFollowingVolume(Description("", 2),
                                          StoredBlock(FileContent("|setup.exe*|0|", "engine")));
        Put(kVolume1, volumes[0]);
        if (second) Put(Name(2), volumes[1]);
        if (third) Put(Name(3), volumes[2]);
    }
    // The following volumes are the first volume's path plus .002 or .003, the names
    // VolumeFileName builds.
    static std::string Name(int number) {
        return std::string(kVolume1) + ".00" + std::to_string(number);
    }
    // big.bin must be the two halves joined in volume order, and setup.exe is written without the
    // trailing * of its entry.
    void ExpectAllExtracted(const ExtractOutcome& outcome) {
        EXPECT_TRUE(outcome.packageValid) << outcome.damage;
        EXPECT_EQ(outcome.runEntry, "setup.exe*");
        EXPECT_EQ(host.Data(D("big.bin")), "first-second");
        EXPECT_EQ(host.Data(D("setup.exe")), "engine");
    }

    std::string volumes[3];
};

TEST_F(VolumesTest, FollowingVolumesAreReadWithoutAskingWhenPresent) {
    PutVolumes(true, true);
    ExpectAllExtracted(Run());
    EXPECT_TRUE(host.prompts.empty());
    // Two refusals, matching the two volume changes.
    EXPECT_EQ(host.autoPlayRefusals, 2);
    // One step per new file and one per volume change.
    EXPECT_EQ(host.Steps(), 4);
    EXPECT_EQ(host.progress[1], std::make_pair(0, 2));
}

TEST_F(VolumesTest, MissingVolumesArePromptedForUntilTheyArrive) {
    PutVolumes(false, false);
    options.promptText = "Insert disk <disk_num> (<DISK_NUM>)";
    int calls = 0;
    // The volume appears only on the second OK, so disk 2 is asked for twice before disk 3 is
    // asked for once.
    host.answer = [this, &calls](const std::string&) {
        ++calls;
        // The first OK comes without the disk: the question repeats.
        if (calls == 2) Put(Name(2), volumes[1]);
        if (calls == 3) Put(Name(3), volumes[2]);
        return true;
    };
    ExpectAllExtracted(Run());
    // Both <disk_num> and <DISK_NUM> are replaced by the plain volume number.
    const std::vector<std::string> prompts = {"Insert disk 2 (2)", "Insert disk 2 (2)",
                                              "Insert disk 3 (3)"};
    EXPECT_EQ(host.prompts, prompts);
    const std::vector<std::string> ejected = {Name(2), Name(3)};
    EXPECT_EQ(host.ejected, ejected);
}

// With forcePrompt, each present volume is still asked for once; no question repeats because each
// volume is found after the first OK.
TEST_F(VolumesTest, ForcePromptAsksEvenForPresentVolumes) {
    PutVolumes(true, true);
    options.forcePrompt = true;
    options.promptText = "Disk <DISK_NUM>";
    host.answer = [](const std::string&) { return true; };
    ExpectAllExtracted(Run());
    const std::vector<std::string> prompts = {"Disk 2", "Disk 3"};
    EXPECT_EQ(host.prompts, prompts);
}

// Volume 3 is missing and no answer is set, so its prompt ends the run as cancelled.
TEST_F(VolumesTest, CancelledPromptRunsNothingAndReportsNoDamage) {
    PutVolumes(true, false);
    // The run entry of volume 3 is already known from an earlier block.
    volumes[0] =
        Installer(StoredBlock(FileContent("|setup.exe*|0|", "engine")), 2, kFlagMoreVolumes);
    Put(kVolume1, volumes[0]);
    const ExtractOutcome outcome = Run();
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_TRUE(outcome.packageValid);
    // Even with setup.exe* already extracted, a cancelled run returns no run entry, and cancelling
    // counts as no damage.
    EXPECT_EQ(outcome.runEntry, "");
    EXPECT_EQ(outcome.damage, "");
    EXPECT_EQ(host.prompts.size(), 1u);
}

// With another magic no file is written, yet the more-volumes flag still makes extraction ask for
// volume 2.
TEST_F(ExtractTest, AVolumeWithAnotherMagicGivesNoFilesButItsFlagCounts) {
    PackageDescription p =
        Description(StoredBlock(FileContent("|a.txt|0|", "a")), 1, kFlagMoreVolumes);
    p.magic = 0x12345678;
    Put(kVolume1, Installer(p));
    const ExtractOutcome outcome = Run();
    EXPECT_TRUE(outcome.packageValid);
    EXPECT_FALSE(host.Has(D("a.txt")));
    EXPECT_EQ(host.prompts.size(), 1u);
}

// With no file at kVolume1, the outcome names damage and progress is reported once, as 0 of 0.
TEST_F(ExtractTest, AMissingFirstVolumeIsNoValidPackage) {
    const ExtractOutcome outcome = Run();
    EXPECT_FALSE(outcome.packageValid);
    EXPECT_NE(outcome.damage, "");
    const std::vector<std::pair<int, int>> progress = {{0, 0}};
    EXPECT_EQ(host.progress, progress);
}

} // namespace
} // namespace zelkor
