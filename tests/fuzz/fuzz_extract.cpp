// The block stream with its names (zlib blocks and solid LZMA groups),
// through the whole extraction over a memory host: any package either
// extracts inside the destination or is refused, and never crashes the stub.
#include "fuzz_check.h"
#include "memory_extract_host.h"
#include "package/block_header.h"
#include "package/package_extraction.h"
#include "package/trailer.h"

using namespace zelkor;

namespace {

const char kVolume[] = "C:\\in\\setup.exe";
const char kDestination[] = "C:\\Temp\\SETUP_1";
// Further volumes the host puts in place when asked, before it cancels.
const int kMoreVolumes = 2;

// Keeps only the sizes of extracted files: a small block may inflate to
// many megabytes, and every path is checked on the way.
class CheckingHost : public fixtures::MemoryExtractHost {
  public:
    bool WriteFile(const Text& path, const Text& data, uint32_t, FileWrite how) override {
        const Text prefix = Text(kDestination) + "\\";
        FUZZ_CHECK(path.compare(0, prefix.size(), prefix) == 0);
        const Text name = path.substr(prefix.size());
        FUZZ_CHECK(!NameEscapesFolder(name));
        // Every segment stays below the destination.
        size_t begin = 0;
        for (size_t i = 0; i <= name.size(); ++i) {
            if (i < name.size() && name[i] != '\\' && name[i] != '/') continue;
            const Text segment = name.substr(begin, i - begin);
            FUZZ_CHECK(segment.find_first_not_of(". ") != Text::npos ||
                       segment.find("..") == Text::npos);
            begin = i + 1;
        }
        const bool exists = FileExists(path);
        if ((how == FileWrite::CreateNew && exists) ||
            (how == FileWrite::AppendExisting && !exists))
            return false;
        const bool append = how == FileWrite::Append || how == FileWrite::AppendExisting;
        sizes[path] = (append ? sizes[path] : 0) + data.size();
        return true;
    }
    bool FileExists(const Text& path) override {
        return sizes.count(path) > 0 || MemoryExtractHost::FileExists(path);
    }
    std::map<std::string, uint64_t> sizes;
};

// The stored checksum made to match, so that the walk over the blocks is
// reached; the comparison itself runs on the unpatched bytes first.
std::string WithMatchingChecksum(const std::string& image) {
    MemoryByteSource source(image);
    TrailerRecord record;
    record.Clear();
    TrailerPlace place;
    if (!ReadTrailer(source, record, &place) || record.TrailerSize() < 20) return image;
    const uint32_t sum = ComputeChecksum(source, record.TrailerSize());
    std::string patched = image;
    for (int i = 0; i < 4; ++i)
        patched[place.start + 16 + i] = char(sum >> (8 * i));
    return patched;
}

void Extract(const std::string& image) {
    CheckingHost host;
    host.files[kVolume].data = image;
    int inserted = 0;
    host.answer = [&host, &image, &inserted](const std::string&) {
        if (inserted == kMoreVolumes) return false;
        ++inserted;
        host.files[kVolume + std::string(".00") + char('1' + inserted)].data = image;
        return true;
    };
    ExtractOptions options;
    options.volumePath = kVolume;
    options.destination = kDestination;
    options.agentName = "agent.exe";
    options.promptText = "Insert disk <DISK_NUM>";
    SaveFailures failures;
    const ExtractOutcome outcome = ExtractPackage(options, host, failures);
    if (outcome.cancelled) FUZZ_CHECK(outcome.runEntry.empty());
    FUZZ_CHECK(outcome.damage.empty() || !outcome.packageValid);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string image = fuzz::Bytes(data, size);
    Extract(image);
    const std::string patched = WithMatchingChecksum(image);
    if (patched != image) Extract(patched);
    return 0;
}
