/*
 * Feeds ExtractPackage installers that are damaged in one way each. It checks that every one is
 * refused: no run entry, some damage text, no file past the damage, no error messages, and nothing
 * written outside the destination. BadStretchSource stands for a volume with an unreadable
 * stretch, and BadStretchHost hands it out for every volume it opens. An undamaged control package
 * must extract whole.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "extract_fixture.h"

namespace zelkor {
namespace {

using fixtures::D;
using fixtures::Description;
using fixtures::ExtractTest;
using fixtures::FileContent;
using fixtures::Installer;
using fixtures::kListsEnd;
using fixtures::kVolume1;
using fixtures::LengthBytes;
using fixtures::MemoryExtractHost;
using fixtures::Pattern;
using fixtures::StoredBlock;
using fixtures::ZlibStream;

// A volume with an unreadable stretch, as a bad sector is.
class BadStretchSource : public ByteSource {
  public:
    BadStretchSource(const std::string& bytes, uint64_t from, uint64_t to)
        : whole_(bytes), from_(from), to_(to) {}
    uint64_t Size() override { return whole_.Size(); }
    // A read that starts inside [from, to) returns 0 bytes. One that starts before is cut to end
    // at from, so with from 100 a 50-byte read at 90 returns 10 bytes.
    uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length) override {
        if (offset >= from_ && offset < to_) return 0;
        if (offset < from_ && from_ - offset < length) length = uint32_t(from_ - offset);
        return whole_.ReadAt(offset, buffer, length);
    }

  private:
    MemoryByteSource whole_;
    uint64_t from_, to_;
};

class BadStretchHost : public MemoryExtractHost {
  public:
    uint64_t from = 0, to = 0;
    // Each open takes the bytes of files[path] at that moment, so the data and the stretch must be
    // set before extracting.
    std::unique_ptr<ByteSource> OpenVolume(const Text& path) override {
        return std::unique_ptr<ByteSource>(new BadStretchSource(files[path].data, from, to));
    }
};

std::string FlippedCopy(std::string bytes, size_t at) {
    // bytes is taken by value, so only the copy changes.
    bytes[at] ^= 0x40;
    return bytes;
}

TEST_F(ExtractTest, DamagedPackagesAreRefusedAndWriteNothingOutside) {
    const std::string run = StoredBlock(FileContent("|setup.exe*|0|", "engine"));
    const std::string after = StoredBlock(FileContent("|after.txt|0|", "after"));
    std::string badStream = ZlibStream(FileContent("|bad.txt|0|", Pattern(2000)));
    // The zlib stream is damaged in its middle, after the header has already been read.
    badStream[badStream.size() / 2] ^= 0x55;
    const std::string badZlib = LengthBytes(uint32_t(badStream.size())) + badStream;
    const std::string cutStream = ZlibStream(FileContent("|cut.txt|0|", Pattern(2000)));
    // The length matches the bytes present, so the zlib stream itself ends early, not the block.
    const std::string shortZlib =
        LengthBytes(uint32_t(cutStream.size() / 2)) + cutStream.substr(0, cutStream.size() / 2);
    auto escaping = [](const std::string& name) {
        return StoredBlock(FileContent("|" + name + "|0|", "evil"));
    };
    // Puts the case's block between the engine block and after.txt, so a refused package must have
    // stopped before after.txt.
    auto withMiddle = [&](const std::string& middle, ChecksumMode mode = ChecksumMode::Auto) {
        PackageDescription p = Description(run + middle + after, 3);
        p.checksumMode = mode;
        return Installer(p);
    };
    const std::string good = withMiddle(StoredBlock(FileContent("|ok.txt|0|", "ok")));

    const struct {
        const char* name;
        std::string installer;
        bool accepted;
    } cases[] = {
        // Control: the undamaged package is extracted whole, so each refusal
        // below is the damage's doing.
        {"undamaged", good, true},
        {"one flipped byte", FlippedCopy(good, kListsEnd + 20)},
        {"truncated", good.substr(0, good.size() - 30)},
        {"bad zlib, checksum off", withMiddle(badZlib, ChecksumMode::Off)},
        {"bad zlib, checksum recomputed", withMiddle(badZlib)},
        {"zlib stream cut short", withMiddle(shortZlib)},
        {"length past the end", withMiddle(LengthBytes(1000000) + "abc")},
        {"negative length past the end", withMiddle(LengthBytes(0u - 1000000u) + "abc")},
        {"length -2^31", withMiddle(LengthBytes(0x80000000u) + "abc")},
        {"header too long", withMiddle(StoredBlock(std::string(70000, 'a') + '\0' + "x"))},
        {"..", withMiddle(escaping("..\\evil.txt"))},
        {"inner ..", withMiddle(escaping("sub\\..\\..\\evil.txt"))},
        {"slashes ..", withMiddle(escaping("a/../../evil.txt"))},
        {"three dots", withMiddle(escaping("...\\evil.txt"))},
        {"dots and a blank", withMiddle(escaping(".. \\evil.txt"))},
        {"leading backslash", withMiddle(escaping("\\evil.txt"))},
        {"leading slash", withMiddle(escaping("/evil.txt"))},
        {"drive", withMiddle(escaping("C:\\evil.txt"))},
        {"drive-relative", withMiddle(escaping("c:evil.txt"))},
        {"UNC", withMiddle(escaping("\\\\server\\share\\evil.txt"))},
        {"device", withMiddle(escaping("CON"))},
        {"device folder", withMiddle(escaping("sub\\Nul.txt\\evil.txt"))},
    };
    for (const auto& c : cases) {
        host = MemoryExtractHost();
        Put(kVolume1, c.installer);
        const ExtractOutcome outcome = Run();
        if (c.accepted) {
            EXPECT_TRUE(outcome.packageValid) << c.name;
            EXPECT_EQ(outcome.damage, "") << c.name;
            EXPECT_TRUE(host.Has(D("after.txt"))) << c.name;
            continue;
        }
        EXPECT_FALSE(outcome.packageValid) << c.name;
        EXPECT_EQ(outcome.runEntry, "") << c.name;
        EXPECT_NE(outcome.damage, "") << c.name;
        EXPECT_FALSE(host.Has(D("after.txt"))) << c.name;
        EXPECT_TRUE(host.errors.empty()) << c.name;
        // Even a refused package may have written earlier files, but only inside the destination.
        ExpectOnlyInsideDestination();
    }
}

// With checksums off, the unreadable stretch 100000 bytes into a 200000-byte file must itself be
// caught as a short read.
TEST_F(ExtractTest, AShortReadIsDamage) {
    BadStretchHost badHost;
    PackageDescription p = Description(StoredBlock(FileContent("|a.txt|0|", Pattern(200000))) +
                                           StoredBlock(FileContent("|after.txt|0|", "after")),
                                       2);
    p.checksumMode = ChecksumMode::Off;
    badHost.files[kVolume1].data = Installer(p);
    badHost.from = kListsEnd + 100000;
    badHost.to = badHost.from + 1000;
    const ExtractOutcome outcome = ExtractPackage(options, badHost, failures);
    EXPECT_FALSE(outcome.packageValid);
    EXPECT_NE(outcome.damage.find("cannot be read whole"), std::string::npos) << outcome.damage;
    EXPECT_FALSE(badHost.Has(D("after.txt")));
}

} // namespace
} // namespace zelkor
