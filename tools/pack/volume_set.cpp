#include "volume_set.h"

#include <memory>

#include "package_report.h"
#include "package/byte_source.h"
#include "package/trailer.h"
#include "package/volume_names.h"
#include "volume_walk.h"

namespace zelkor {

std::string FirstVolumeOf(const std::string& path) {
    std::unique_ptr<ByteSource> source = OpenFileSource(path);
    if (!source) return path;
    TrailerRecord record{};
    ReadTrailer(*source, record);
    if (!(record.Flags() & kFlagSpannedMedia) || EndsWith(".001", path, false)) return path;
    const std::string first = SpannedFirstVolume(path);
    return OpenFileSource(first) ? first : path;
}

namespace {

class VolumeLines : public VolumeVisitor {
  public:
    void Volume(int number, const std::string& path, ByteSource* source,
                const TrailerRecord& record, ChecksumState checksum) override {
        report += "VolumeFile" + std::to_string(number) + ": " + QuoteText(path);
        if (!source) {
            report += " missing\n";
            return;
        }
        ++found;
        const bool more = record.Flags() & kFlagMoreVolumes;
        const char* verdict = checksum == ChecksumState::Pass   ? "PASS"
                              : checksum == ChecksumState::Fail ? "FAIL"
                                                                : "off";
        report += " size=" + std::to_string(source->Size()) + " checksum=" + verdict +
                  " more=" + (more ? "yes" : "no") + "\n";
    }
    bool Block(ByteSource&, const BlockFrame&, uint32_t, bool) override { return false; }
    void Problem(const std::string&) override {}

    std::string report;
    int found = 0;
};

} // namespace

std::string InspectVolumes(const std::string& path) {
    VolumeLines lines;
    WalkVolumes(FirstVolumeOf(path), false, lines);
    return lines.report + "Volumes: " + std::to_string(lines.found) + "\n";
}

} // namespace zelkor
