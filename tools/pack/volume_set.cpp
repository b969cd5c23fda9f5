#include "volume_set.h"

#include <memory>

#include "package_report.h"
#include "package/byte_source.h"
#include "package/trailer.h"
#include "package/volume_names.h"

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

std::string InspectVolumes(const std::string& path) {
    const std::string first = FirstVolumeOf(path);
    const std::string base = VolumeBaseName(first);
    std::string report;
    int number = 1;
    int found = 0;
    for (std::string volume = first;; volume = VolumeFileName(base, ++number)) {
        report += "VolumeFile" + std::to_string(number) + ": " + QuoteText(volume);
        std::unique_ptr<ByteSource> source = OpenFileSource(volume);
        if (!source) {
            report += " missing\n";
            break;
        }
        TrailerRecord record{};
        ReadTrailer(*source, record);
        const bool passes =
            ChecksumPasses(ComputeChecksum(*source, record.TrailerSize()), record.Checksum());
        const bool more = record.Flags() & kFlagMoreVolumes;
        ++found;
        report += " size=" + std::to_string(source->Size()) +
                  " checksum=" + (passes ? "PASS" : "FAIL") + " more=" + (more ? "yes" : "no") +
                  "\n";
        if (!more) break;
    }
    return report + "Volumes: " + std::to_string(found) + "\n";
}

} // namespace zelkor
