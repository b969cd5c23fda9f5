#include "volume_walk.h"

#include <memory>

#include "package/volume_names.h"

namespace zelkor {
namespace {

// The block loop stops when no more than a trailer's worth is left.
constexpr uint64_t kTrailerRoom = 74;

} // namespace

ChecksumState ChecksumStateOf(uint32_t computed, uint32_t stored) {
    // The sum of a file above 50 MiB reads as 1234, whatever is stored.
    if (computed == kChecksumOff) return ChecksumState::OffBySize;
    if (stored == kChecksumOff) return ChecksumState::OffByBuilder;
    return computed == stored ? ChecksumState::Pass : ChecksumState::Fail;
}

std::string ChecksumStateText(ChecksumState state) {
    switch (state) {
    case ChecksumState::Pass:
        return "PASS";
    case ChecksumState::Fail:
        return "FAIL";
    case ChecksumState::OffBySize:
        return "off above 50 MiB";
    case ChecksumState::OffByBuilder:
        return "off (stored 1234)";
    }
    return "FAIL";
}

void WalkVolumes(const std::string& firstVolume, bool blocks, VolumeVisitor& visitor) {
    const std::string base = VolumeBaseName(firstVolume);
    uint32_t blockCount = 0;
    std::string path = firstVolume;
    for (int number = 1;; path = VolumeFileName(base, ++number)) {
        std::unique_ptr<ByteSource> source = OpenFileSource(path);
        TrailerRecord record{};
        if (!source) {
            visitor.Volume(number, path, nullptr, record, ChecksumState::Fail);
            return;
        }
        ReadTrailer(*source, record);
        visitor.Volume(
            number, path, source.get(), record,
            ChecksumStateOf(ComputeChecksum(*source, record.TrailerSize()), record.Checksum()));
        if (blocks && record.Magic() == PackageMagic) {
            uint64_t end = source->Size();
            if (IsPeImage(*source)) {
                const uint64_t logical = ReadLogicalSize(*source);
                if (logical > 0 && logical < end) end = logical;
            }
            for (uint64_t offset = record.DataOffset();
                 end > offset && end - offset > kTrailerRoom;) {
                BlockFrame frame;
                std::string problem;
                if (!ReadBlockFrame(*source, offset, end, &frame, &problem)) {
                    visitor.Problem(problem);
                    return;
                }
                offset = frame.next;
                ++blockCount;
                // Counted over all volumes: only volume 1 carries the lists.
                if (!visitor.Block(*source, frame, blockCount, blockCount <= record.ListCount()))
                    return;
            }
        }
        if (!(record.Flags() & kFlagMoreVolumes)) return;
    }
}

} // namespace zelkor
