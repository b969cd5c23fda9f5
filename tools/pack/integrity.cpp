/*
 * Judges a package's soundness by walking its volumes with a visitor. The visitor records each
 * volume's checksum state and counts file blocks by kind. When asked, it also decodes each
 * compressed block into a sink that drops the bytes, so only the reading and the check values
 * count. CheckIntegrity runs the walk and returns the tallies. IntegrityText turns them into one
 * line, where a missing volume outranks damage and damage outranks the checksum summary.
 */
#include "integrity.h"

#include "package/solid_group.h"

namespace zelkor {
namespace {

// Takes whatever a block holds: only the reading and the zlib check count.
class Discard : public BlockContentSink {
  public:
    bool Content(const char*, size_t) override { return true; }
};

// covered_ and number_ hold the last volume reported through Volume. Block reads them to count
// unchecked stored blocks and to name the volume in a problem.
class IntegrityWalk : public VolumeVisitor {
  public:
    IntegrityWalk(PackageIntegrity& result, bool inflate) : result_(result), inflate_(inflate) {}

    void Volume(int number, const std::string& path, ByteSource* source, const TrailerRecord&,
                ChecksumState checksum) override {
        number_ = number;
        // A null source marks a volume that could not be found. Its path is kept and no checksum
        // state is pushed, so checksums lists only the volumes found.
        if (!source) {
            result_.missingVolume = path;
            return;
        }
        result_.checksums.push_back(checksum);
        // Only a passing checksum vouches for stored blocks. Fail and both Off states leave them
        // unverifiable.
        covered_ = checksum == ChecksumState::Pass;
        if (checksum == ChecksumState::Fail && result_.damage.empty())
            result_.damage = "the checksum of volume " + std::to_string(number) + " does not match";
    }
    bool Block(ByteSource& source, const BlockFrame& frame, uint32_t, bool list) override {
        if (list) return true;
        // The block a further volume starts with holds a lone NUL: damaged,
        // it still writes nothing.
        if (frame.size <= 1) return true;
        ++result_.fileBlocks;
        if (!frame.Compressed()) {
            // A stored block has no check of its own, so it can be verified only through a passing
            // volume checksum.
            if (!covered_) ++result_.unverifiableBlocks;
            return true;
        }
        // A solid group carries a check value as a zlib block does.
        ++result_.zlibBlocks;
        const bool group = IsGroupBlock(frame);
        if (group) ++result_.groupBlocks;
        if (!inflate_) return true;
        Discard discard;
        std::string problem;
        if (group) {
            GroupJob job;
            // A group must be both read and decoded, so short data or a bad check value fails it.
            // The first such problem is kept and the walk is told false.
            if (!ReadGroup(source, frame, job, discard) || !DecodeGroup(job)) {
                Problem(job.problem + " (volume " + std::to_string(number_) + ")");
                return false;
            }
        } else if (!StreamBlockContent(source, frame, discard, &problem)) {
            Problem(problem + " (volume " + std::to_string(number_) + ")");
            return false;
        }
        ++result_.inflatedBlocks;
        return true;
    }
    void Problem(const std::string& problem) override {
        if (result_.damage.empty()) result_.damage = problem;
    }

  private:
    PackageIntegrity& result_;
    bool inflate_;
    int number_ = 0;
    bool covered_ = false;
};

// Lists the 1-based numbers of the volumes in that state. For states Pass, Fail, Pass and state
// Pass it gives "volumes 1, 3".
std::string VolumeList(const std::vector<ChecksumState>& states, ChecksumState state) {
    std::string list;
    int count = 0;
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i] != state) continue;
        list += (count++ ? ", " : "") + std::to_string(i + 1);
    }
    return (count > 1 ? "volumes " : "volume ") + list;
}

// Gives one phrase per state present, in a fixed order, and adds the volume list only when not
// every volume shares that state. Pass, Pass gives "checksum verified"; Pass, Fail gives "checksum
// verified for volume 1, failed for volume 2".
std::string ChecksumPart(const std::vector<ChecksumState>& states) {
    const ChecksumState order[] = {ChecksumState::Pass, ChecksumState::Fail,
                                   ChecksumState::OffBySize, ChecksumState::OffByBuilder};
    const char* const words[] = {"verified", "failed", "off above 50 MiB", "off (stored 1234)"};
    std::string text;
    for (int i = 0; i < 4; ++i) {
        size_t count = 0;
        for (ChecksumState state : states)
            count += state == order[i];
        if (count == 0) continue;
        text += text.empty() ? "checksum " : ", ";
        text += words[i];
        if (count < states.size()) text += " for " + VolumeList(states, order[i]);
    }
    return text;
}

} // namespace

PackageIntegrity CheckIntegrity(const std::string& firstVolume, bool inflate) {
    PackageIntegrity result;
    IntegrityWalk walk(result, inflate);
    WalkVolumes(firstVolume, true, walk);
    return result;
}

std::string IntegrityText(const PackageIntegrity& integrity, bool inflated) {
    if (!integrity.missingVolume.empty()) return "a volume is missing: " + integrity.missingVolume;
    if (!integrity.damage.empty()) return "damaged: " + integrity.damage;
    std::string text = ChecksumPart(integrity.checksums);
    bool allCovered = true;
    for (ChecksumState state : integrity.checksums)
        allCovered = allCovered && state == ChecksumState::Pass;
    const uint64_t unverifiable = integrity.unverifiableBlocks;
    // With no file blocks, only the checksum phrase is reported.
    if (integrity.fileBlocks == 0) return text + "; no file blocks";
    // Stored blocks without a passing checksum set the wording. "Every other block verified" is
    // added only after an inflate pass that met at least one compressed block.
    if (unverifiable > 0) {
        text += "; " + std::to_string(unverifiable) + " stored block" +
                (unverifiable > 1 ? "s" : "") +
                " not verifiable (no checksum or zlib check covers them)";
        if (inflated && integrity.zlibBlocks > 0) text += ", every other block verified";
        return text;
    }
    if (inflated) return text + "; every block verified";
    // When every volume checksum passes, the blocks need no further word. Otherwise the wording
    // names the check that inspect --verify would run.
    if (allCovered) return text;
    if (integrity.groupBlocks > 0)
        return text + "; every block carries a check value (inspect --verify decodes them)";
    return text + "; every block carries a zlib check (inspect --verify inflates them)";
}

} // namespace zelkor
