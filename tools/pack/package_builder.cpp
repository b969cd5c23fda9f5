#include "package_builder.h"

#include <utility>

#include "pe_image.h"
#include "util/lists.h"

namespace zelkor {
namespace {

constexpr uint32_t kReserved0 = 1;

void AppendU32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        *out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Takes 64 bits so the test also compiles where size_t is 32 bits wide.
bool FitsU32(uint64_t v) {
    return v <= 0xFFFFFFFFu;
}

bool AppendList(std::string* out, const std::string& list, const char* name, std::string* error) {
    if (!FitsU32(list.size())) {
        *error = std::string("the ") + name + " is larger than 4 GiB";
        return false;
    }
    AppendU32(out, static_cast<uint32_t>(list.size()));
    *out += list;
    return true;
}

uint32_t Saturated(uint64_t v) {
    return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

} // namespace

// Clear text "no-agent", scrambled.
const char kDefaultAgentToken[] = "gsksksjjttssxixhtfxjxwxuxiwvvvuugwue";

ListItems DefaultUpdateItems() {
    return {"", ".info", ".exe", kDefaultAgentToken, "0"};
}

bool BuildList(const ListItems& items, std::string* list) {
    std::string built;
    for (size_t i = 0; i < items.size(); ++i) {
        if (!ListSetItem(built, static_cast<int>(i), items[i])) return false;
    }
    *list = built;
    return true;
}

bool StubImageOf(const std::string& stubFile, std::string* image, std::string* error) {
    MemoryByteSource source(stubFile);
    if (!IsPeImage(source)) {
        *error = "not a Windows executable with its PE header at 0x100";
        return false;
    }
    const uint64_t logical = ReadLogicalSize(source);
    if (logical > stubFile.size()) {
        *error = "it records a logical size beyond its end";
        return false;
    }
    *image = logical > 0 ? stubFile.substr(0, logical) : stubFile;
    MemoryByteSource kept(*image);
    if (!IsPeImage(kept)) {
        *error = "its recorded logical size cuts its PE header";
        return false;
    }
    return true;
}

void ComputeSpaceTable(const std::vector<uint64_t>& fileSizes, uint32_t table[kSpaceTableEntries]) {
    for (int i = 0; i < kSpaceTableEntries; ++i) {
        const uint64_t unit = i == 0 ? 1 : 256ull << i;
        uint64_t sum = 0;
        for (uint64_t size : fileSizes) {
            const uint64_t rounded = (size + unit - 1) / unit * unit;
            sum = rounded > UINT64_MAX - sum ? UINT64_MAX : sum + rounded;
        }
        table[i] = Saturated(sum);
    }
}

TrailerRecord PackageRecord(const PackageDescription& package, uint32_t dataOffset) {
    TrailerRecord record{};
    record.SetReserved0(kReserved0);
    record.SetListCount(package.listCount);
    record.SetDataOffset(dataOffset);
    record.SetFileCount(package.fileCount);
    record.SetMagic(package.magic);
    uint32_t space[kSpaceTableEntries];
    if (package.spaceTableGiven) {
        for (int i = 0; i < kSpaceTableEntries; ++i)
            space[i] = package.spaceTable[i];
    } else {
        ComputeSpaceTable(package.fileSizes, space);
    }
    for (int i = 0; i < kSpaceTableEntries; ++i)
        record.SetSpaceTable(i, space[i]);
    record.SetFlags(package.flags);
    record.SetWebInstaller(package.webInstaller);
    record.SetConfirmDownload(package.confirmDownload);
    record.SetCreateAgent(package.createAgent);
    record.SetAutoUpdateProg(package.autoUpdateProg);
    record.SetTrailerSize(package.trailerSize);
    return record;
}

uint32_t PackageChecksum(const PackageDescription& package, ByteSource& finished,
                         uint32_t trailerSize) {
    if (package.checksumMode == ChecksumMode::Off) return kChecksumOff;
    if (package.checksumMode == ChecksumMode::Fixed) return package.checksumValue;
    // The reader passes the trailer size it stored, which is at most 74.
    return ComputeChecksum(finished, trailerSize);
}

uint64_t InstallerHeadSize(const std::string& stubImage, const PackageDescription& package) {
    uint64_t bytes = stubImage.size() + 8 + package.languageTable.size() +
                     package.updateList.size() + package.blocks.size();
    if (package.listCount > 2) bytes += 4 + package.webList.size();
    return bytes;
}

bool WriteInstallerHead(ByteSink& sink, const std::string& stubImage,
                        const PackageDescription& package, std::string* error) {
    {
        MemoryByteSource stub(stubImage);
        if (!IsPeImage(stub)) {
            *error = "the stub is not a Windows executable with its PE header at 0x100";
            return false;
        }
    }
    if (!FitsU32(stubImage.size())) {
        *error = "the stub is larger than 4 GiB";
        return false;
    }
    // A longer trailer would put the checksum field inside the summed range.
    if (package.trailerSize > kTrailerRecordSize) {
        *error = "the trailer size cannot exceed 74";
        return false;
    }
    std::string head = stubImage;
    // The logical size goes in at the end; an old one must not stay.
    for (uint32_t at = kLogicalSizeHighOffset; at < kPeHeaderOffset; ++at)
        head[at] = 0;
    // The stub's PE checksum does not hold for the installer; it is summed
    // anew at the end, or stays 0 (no checksum) where the package checksum
    // covers the header.
    if (head.size() >= kInstallerPeChecksumOffset + 4) PutU32(&head, kInstallerPeChecksumOffset, 0);
    if (!AppendList(&head, package.languageTable, "language table", error) ||
        !AppendList(&head, package.updateList, "update list", error) ||
        (package.listCount > 2 && !AppendList(&head, package.webList, "web list", error)))
        return false;
    if (!sink.Write(head) || !sink.Write(package.blocks)) {
        *error = sink.Error();
        return false;
    }
    return true;
}

bool FinishInstaller(ByteSink& sink, const PackageDescription& package, uint32_t dataOffset,
                     std::string* error) {
    const TrailerRecord record = PackageRecord(package, dataOffset);
    // A trailer shorter than its size field (sizes 0 to 3, for tests of
    // damaged packages) is the size field alone.
    const uint32_t recordBytes = package.trailerSize > 4 ? package.trailerSize - 4 : 0;
    const uint64_t trailerStart = sink.Size();
    std::string trailer(reinterpret_cast<const char*>(record.bytes), recordBytes);
    AppendU32(&trailer, package.trailerSize);
    bool ok = sink.Write(trailer);

    const uint64_t logicalSize = sink.Size();
    if (ok && package.writeLogicalSize) {
        std::string size;
        AppendU32(&size, static_cast<uint32_t>(logicalSize >> 32));
        AppendU32(&size, static_cast<uint32_t>(logicalSize));
        ok = sink.WriteAt(kLogicalSizeHighOffset, size.data(), size.size());
    }
    if (ok && recordBytes >= 20) {
        std::string checksum;
        AppendU32(&checksum, PackageChecksum(package, sink.Reader(), package.trailerSize));
        ok = sink.WriteAt(trailerStart + 16, checksum.data(), 4);
    }
    ok = ok && sink.Write(package.afterLogicalEnd);
    // Over the whole file, as Windows sums it (CheckSumMappedFile: a last odd
    // byte counts, and the whole length), so that Windows' and signing
    // tools' checks agree; the package checksum skips the header area only
    // with a logical size.
    if (ok && package.writeLogicalSize && sink.Size() >= kInstallerPeChecksumOffset + 4) {
        std::string checksum;
        AppendU32(&checksum, PeChecksum(sink.Reader(), kInstallerPeChecksumOffset));
        ok = sink.WriteAt(kInstallerPeChecksumOffset, checksum.data(), 4);
    }
    if (!ok) *error = sink.Error();
    return ok;
}

bool WriteFurtherVolumeHead(ByteSink& sink, std::string* error) {
    // A stored block whose content is a lone NUL: its header is empty, so
    // the reader writes nothing.
    if (sink.Write(std::string("\xFF\xFF\xFF\xFF\0", kFurtherVolumeHeadSize))) return true;
    *error = sink.Error();
    return false;
}

bool FinishFurtherVolume(ByteSink& sink, const PackageDescription& package, std::string* error) {
    TrailerRecord record = PackageRecord(package, 0);
    record.SetTrailerSize(kTrailerRecordSize);
    const uint64_t trailerStart = sink.Size();
    std::string checksum;
    bool ok = sink.Write(record.bytes, kTrailerRecordSize);
    if (ok) {
        AppendU32(&checksum, PackageChecksum(package, sink.Reader(), kTrailerRecordSize));
        ok = sink.WriteAt(trailerStart + 16, checksum.data(), 4);
    }
    if (!ok) *error = sink.Error();
    return ok;
}

bool BuildPackage(const std::string& stubImage, const PackageDescription& package,
                  std::string* installer, std::string* error) {
    MemorySink sink;
    if (!WriteInstallerHead(sink, stubImage, package, error) ||
        !FinishInstaller(sink, package, static_cast<uint32_t>(stubImage.size()), error))
        return false;
    *installer = sink.Take();
    return true;
}

} // namespace zelkor
