/*
 * Lays packed files out over one or more volume outputs. `BuildVolumes` picks the block form and
 * drives a `Layout` through `Begin`, `AddFile` for each file, then `Finish`. In disk mode, `Begin`
 * first writes an installer-only output and counts its size against volume 1. Without LZMA, each
 * file is cut into blocks of up to `pieceSize`, and a block too large for `Room` is split by
 * `FitPart`. With LZMA, pieces collect in a `SolidGroup` that `FlushGroup` encodes and spreads
 * over volumes. `NextVolume` finishes the current sink with the more-volumes flag before opening
 * the next.
 */
#include "volume_layout.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "group_encoder.h"
#include "package/byte_source.h"
#include "package/solid_group.h"
#include "package/trailer.h"
#include "package/volume_names.h"
#include "package/x86_filter.h"

namespace zelkor {
namespace {

// Attempts at a larger part of a file that still fits in a volume's room.
constexpr int kFitTrials = 10;
// `Room`'s answer when no volume size is set, so no block is ever too large.
constexpr uint64_t kUnlimited = UINT64_MAX;
// Bytes of the trailer record that hold the checksum.
constexpr uint32_t kChecksumEnd = 20;
// A file is not begun in a group with less room than this left.
constexpr uint64_t kMinGroupPiece = 1 << 20;

// At least 4 bytes are kept for the trailer even when `trailerSize` is smaller.
uint64_t TrailerBytes(const PackageDescription& package) {
    return package.trailerSize > 4 ? package.trailerSize : 4;
}

// The largest content of which a block surely fits in `room`.
uint64_t SafeContent(uint64_t room, BlockForm form) {
    // Below 18 bytes nothing fits; the Smaller form costs 4 bytes. The Zlib form starts at room -
    // 17 less 1/2048 of the rest and steps down until `BlockBound` fits: room 2065 starts at 2047.
    if (room < 4 + 13 + 1) return 0;
    if (form == BlockForm::Smaller) return room - 4;
    uint64_t content = room - 17 - ((room - 17) >> 11);
    while (content > 0 && BlockBound(content, form) > room)
        --content;
    return content;
}

class Layout {
  public:
    // `stubImage` is held by reference and must outlive the layout; the package and options are
    // copied, and `Begin` changes only the copies.
    Layout(const std::string& stubImage, const PackageDescription& package,
           const LayoutOptions& options, BlockForm form, VolumeOutputs& outputs,
           PackProgress* progress)
        : stubImage_(stubImage), base_(package), options_(options), form_(form),
          encoder_(options.level, form), outputs_(outputs), progress_(progress) {}

    bool Begin(std::string* error);
    bool AddFile(const PackedFile& file, std::string* error);
    bool Finish(std::string* error) { return FlushGroup(error) && FinishVolume(false, error); }

  private:
    uint64_t Room() const;
    bool OpenNext(std::string* error);
    bool FinishVolume(bool more, std::string* error);
    bool NextVolume(std::string* error);
    BlockResult Place(const BlockContent& content, std::string* error);
    bool FitPart(BlockContent content, uint64_t* part, std::string* error);
    bool AddToGroups(const PackedFile& file, std::string* error);
    bool FlushGroup(std::string* error);
    bool WriteBlock(const std::string& block, std::string* error);

    const std::string& stubImage_;
    PackageDescription base_;
    LayoutOptions options_;
    BlockForm form_;
    BlockEncoder encoder_;
    VolumeOutputs& outputs_;
    PackProgress* progress_;
    const char* sizeOption_ = "--volume-size";
    ByteSink* sink_ = nullptr;
    // Counts outputs, including the installer-only disk, so in disk mode it runs one ahead of
    // `volume_`.
    size_t nextOutput_ = 0;
    int volume_ = 0;
    // Of volume 1's disk, for the installer.
    uint64_t reserved_ = 0;
    // Pieces of files waiting for their group to fill.
    SolidGroup group_;
};

bool Layout::OpenNext(std::string* error) {
    sink_ = outputs_.Open(nextOutput_++, error);
    return sink_ != nullptr;
}

bool Layout::Begin(std::string* error) {
    // Disk mode: the disk size becomes the volume size, and a finished installer without blocks
    // goes to output 0. Its size then counts against volume 1's room.
    if (options_.diskSize > 0) {
        sizeOption_ = "--disk-size";
        options_.volumeSize = options_.diskSize;
        base_.flags |= kFlagSpannedMedia;
        PackageDescription installer = base_;
        installer.blocks.clear();
        if (!OpenNext(error) || !WriteInstallerHead(*sink_, stubImage_, installer, error) ||
            !FinishInstaller(*sink_, installer, uint32_t(stubImage_.size()), error))
            return false;
        reserved_ = sink_->Size();
    }
    // The bytes volume 1 needs without any file, plus the installer disk it shares room with.
    const uint64_t fixed = reserved_ + InstallerHeadSize(stubImage_, base_) + TrailerBytes(base_) +
                           base_.afterLogicalEnd.size();
    const uint64_t size = options_.volumeSize;
    if (size > 0 && size < fixed) {
        *error = std::string(sizeOption_) + " " + std::to_string(size) +
                 (reserved_ ? " is smaller than the installer and a volume 1 without files ("
                            : " is smaller than the stub with its lists and trailer (") +
                 std::to_string(fixed) + " bytes)";
        return false;
    }
    // Every volume must hold more than a trailer record and a further-volume head; this also
    // guards the subtraction in `Room`.
    if (size > 0 && size <= kTrailerRecordSize + kFurtherVolumeHeadSize) {
        *error = std::string(sizeOption_) + " " + std::to_string(size) + " is too small";
        return false;
    }
    volume_ = 1;
    return OpenNext(error) && WriteInstallerHead(*sink_, stubImage_, base_, error);
}

uint64_t Layout::Room() const {
    if (options_.volumeSize == 0) return kUnlimited;
    // Volume 1 loses the installer disk, the trailer and the bytes after the logical end, while
    // later volumes lose only a trailer record. With size 1000, trailer 24 and 900 bytes used,
    // room is 76.
    const uint64_t budget = volume_ == 1 ? options_.volumeSize - reserved_ - TrailerBytes(base_) -
                                               base_.afterLogicalEnd.size()
                                         : options_.volumeSize - kTrailerRecordSize;
    const uint64_t used = sink_->Size();
    // Clamped to 0 rather than wrapping once the sink has passed the budget.
    return budget > used ? budget - used : 0;
}

bool Layout::FinishVolume(bool more, std::string* error) {
    PackageDescription package = base_;
    if (more) package.flags |= kFlagMoreVolumes;
    if (volume_ == 1) return FinishInstaller(*sink_, package, uint32_t(stubImage_.size()), error);
    return FinishFurtherVolume(*sink_, package, error);
}

bool Layout::NextVolume(std::string* error) {
    // The current volume is finished first, so its trailer goes to the old sink before `sink_` is
    // replaced.
    if (!FinishVolume(true, error) || !OpenNext(error)) return false;
    ++volume_;
    return WriteFurtherVolumeHead(*sink_, error);
}

BlockResult Layout::Place(const BlockContent& content, std::string* error) {
    return encoder_.Write(*sink_, content, Room(), error);
}

// The largest part of the content whose block fits the room, written.
// Stored, or within zlib's bound, a part of the safe size always fits;
// compressed, more may.
bool Layout::FitPart(BlockContent content, uint64_t* part, std::string* error) {
    const uint64_t room = Room();
    const uint64_t safe = SafeContent(room, form_);
    // The safe size includes the prefix, so when the prefix alone uses it up, this returns false
    // with `error` untouched and the caller moves on to the next volume.
    if (safe <= content.prefix.size()) return false;
    const uint64_t whole = content.count;
    uint64_t low = safe - content.prefix.size();
    // Capped below `whole`, because the caller comes here only after the whole content did not
    // fit.
    if (low >= whole) low = whole - 1;
    if (low == 0) return false;
    uint64_t high = whole;
    const uint64_t start = sink_->Size();
    bool holdingLow = false; // the block of `low` bytes is what stands in the sink
    // Bisects between a size known to fit and one known not to, for at most `kFitTrials` writes. A
    // kept write is truncated away before the next trial; with low 100 and high 200 the trial is
    // 150.
    for (int trial = 0; trial < kFitTrials && high - low > 1; ++trial) {
        if (holdingLow && !sink_->Truncate(start)) {
            *error = sink_->Error();
            return false;
        }
        holdingLow = false;
        content.count = low + (high - low) / 2;
        const BlockResult result = Place(content, error);
        if (result == BlockResult::Failed) return false;
        if (result == BlockResult::Written) {
            low = content.count;
            holdingLow = true;
        } else {
            high = content.count;
        }
    }
    // If the last trial did not fit, its predecessor was truncated, so the last fitting size is
    // written again.
    if (!holdingLow) {
        content.count = low;
        if (Place(content, error) != BlockResult::Written) {
            if (error->empty()) *error = "a part of a file that must fit did not";
            return false;
        }
    }
    *part = low;
    return true;
}

bool Layout::WriteBlock(const std::string& block, std::string* error) {
    if (sink_->Write(block)) return true;
    *error = sink_->Error();
    return false;
}

// Writes the group: in this volume when it fits, else what fits of it here
// and the rest in the next volume.
bool Layout::FlushGroup(std::string* error) {
    // Each pass encodes the whole remaining group. If it does not fit, front parts are tried at
    // shrinking sizes, the first that fits is written, and the rest continues in a new volume.
    while (!group_.Empty()) {
        std::string block;
        if (!EncodeGroupBlock(group_, &block, error)) return false;
        const uint64_t room = Room();
        if (block.size() <= room) {
            group_ = SolidGroup();
            return WriteBlock(block, error);
        }
        // A part scaled by the group's ratio, smaller at each trial.
        const double ratio = double(block.size()) / double(group_.Size());
        // Block 500 bytes for 1000 group bytes gives ratio 0.5, so room 100 first tries 196 bytes;
        // each failure keeps 80 percent.
        uint64_t part = uint64_t(double(room) / ratio * 0.98);
        bool placed = false;
        for (int trial = 0; trial < kFitTrials && part > 0 && !placed; ++trial) {
            const SolidGroup front = group_.Front(part);
            if (!front.Empty()) {
                if (!EncodeGroupBlock(front, &block, error)) return false;
                placed = block.size() <= room;
            }
            if (placed) {
                if (!WriteBlock(block, error)) return false;
                group_ = group_.Back(part);
            } else {
                part = part * 8 / 10;
            }
        }
        // A fresh further volume holding only its head that takes no part would loop forever, so
        // this is an error.
        if (!placed && volume_ > 1 && sink_->Size() == kFurtherVolumeHeadSize) {
            *error = std::string(sizeOption_) + " " + std::to_string(options_.volumeSize) +
                     " leaves no room for a solid group";
            return false;
        }
        // Even after a front part was placed here, the remaining part always moves to a new
        // volume.
        if (!group_.Empty() && !NextVolume(error)) return false;
    }
    return true;
}

// Pieces of at most what the group still takes: a file larger than a group
// goes on in the next ones.
bool Layout::AddToGroups(const PackedFile& file, std::string* error) {
    std::string header;
    if (!MakeBlockHeader(file.storedName, file.dosDateTime, &header, error)) return false;
    const std::string prefix = header + '\0';
    // Every piece repeats the header prefix, so each costs `head` bytes beyond its data.
    const uint64_t head = kGroupEntryHead + prefix.size();
    std::unique_ptr<ByteSource> source;
    bool x86 = false;
    if (file.size > 0) {
        source = OpenFileSource(file.sourcePath);
        if (!source) {
            *error = "cannot open " + file.sourcePath;
            return false;
        }
        if (source->Size() != file.size) {
            *error = file.sourcePath + " changed while it was being packed";
            return false;
        }
        // The x86 check reads the first 4096 bytes at most, and its result marks every piece of
        // the file.
        char start[4096];
        const uint32_t want = uint32_t(file.size < sizeof start ? file.size : sizeof start);
        x86 = source->ReadAt(0, start, want) == want &&
              LooksLikeX86Image(reinterpret_cast<const uint8_t*>(start), want);
    }
    uint64_t offset = 0;
    uint64_t pieces = 0;
    bool placed = false;
    // Runs at least once, so an empty file still yields one piece carrying its header.
    while (!placed || offset < file.size) {
        const uint64_t left = file.size - offset;
        const uint64_t free = kMaxGroupContent - group_.Size();
        // Not a sliver of a file in the tail of a group.
        if (free < head + 1 || (free < head + left && free < head + kMinGroupPiece)) {
            if (!FlushGroup(error)) return false;
            continue;
        }
        const uint64_t count = left < free - head ? left : free - head;
        GroupPiece piece{prefix, std::string(size_t(count), '\0'), x86};
        if (count > 0 && source->ReadAt(offset, &piece.data[0], uint32_t(count)) != count) {
            *error = "cannot read " + file.sourcePath;
            return false;
        }
        group_.Add(std::move(piece));
        offset += count;
        ++pieces;
        placed = true;
        if (progress_) progress_->BytesPacked(file, count);
    }
    // Group files report `kInGroups` in place of a packed byte count.
    if (progress_) progress_->FilePacked(file, pieces, kInGroups);
    return true;
}

bool Layout::AddFile(const PackedFile& file, std::string* error) {
    if (options_.compression == Compression::Lzma) return AddToGroups(file, error);
    std::string header;
    if (!MakeBlockHeader(file.storedName, file.dosDateTime, &header, error)) return false;
    BlockContent content;
    content.prefix = header + '\0';
    std::unique_ptr<ByteSource> source;
    if (file.size > 0) {
        source = OpenFileSource(file.sourcePath);
        if (!source) {
            *error = "cannot open " + file.sourcePath;
            return false;
        }
        if (source->Size() != file.size) {
            *error = file.sourcePath + " changed while it was being packed";
            return false;
        }
        content.source = source.get();
    }
    uint64_t offset = 0;
    uint64_t blocks = 0;
    uint64_t packed = 0;
    bool placed = false;
    while (!placed || offset < file.size) {
        const uint64_t left = file.size - offset;
        content.offset = offset;
        // A block holds at most `pieceSize` bytes of the file.
        content.count = left < options_.pieceSize ? left : options_.pieceSize;
        const uint64_t before = sink_->Size();
        // Cleared so that `FitPart`'s false with an empty error can be told apart from a real
        // failure.
        error->clear();
        BlockResult result = Place(content, error);
        uint64_t done = content.count;
        // When nothing fits and there is no error, control falls through to `NextVolume`, and the
        // same offset is retried in the fresh volume.
        if (result == BlockResult::TooLarge) {
            // What fits stays in this volume; the rest goes on in the next.
            if (content.count > 0 && FitPart(content, &done, error)) {
                result = BlockResult::Written;
            } else if (!error->empty()) {
                result = BlockResult::Failed;
            } else if (volume_ > 1 && sink_->Size() == kFurtherVolumeHeadSize) {
                *error = std::string(sizeOption_) + " " + std::to_string(options_.volumeSize) +
                         " leaves no room for a block of " + file.storedName;
                return false;
            }
        }
        if (result == BlockResult::Failed) {
            // The encoder reports a failed read as a bare "cannot read"; the path is added here.
            if (*error == "cannot read") *error = "cannot read " + file.sourcePath;
            return false;
        }
        if (result == BlockResult::Written) {
            packed += sink_->Size() - before;
            ++blocks;
            offset += done;
            placed = true;
            if (progress_) progress_->BytesPacked(file, done);
            // A whole piece keeps filling this volume; after a split, the rest goes on in the next
            // one.
            if (done == content.count) continue;
        }
        if (!NextVolume(error)) return false;
    }
    if (progress_) progress_->FilePacked(file, blocks, packed);
    return true;
}

// Ignores the index and appends a new owned sink on each `Open`, so sinks keep the order of the
// outputs.
class MemoryOutputs : public VolumeOutputs {
  public:
    ByteSink* Open(size_t, std::string*) override {
        sinks.push_back(std::unique_ptr<MemorySink>(new MemorySink));
        return sinks.back().get();
    }
    std::vector<std::unique_ptr<MemorySink>> sinks;
};

} // namespace

bool NeedsCheckedBlocks(const std::string& stubImage, const PackageDescription& package,
                        const std::vector<PackedFile>& files, const LayoutOptions& layout) {
    // An explicit setting wins. Otherwise blocks are checked when the checksum mode is not Auto or
    // the trailer is too short to hold the checksum.
    if (layout.blockChecks != BlockChecks::Auto) return layout.blockChecks == BlockChecks::Always;
    if (package.checksumMode != ChecksumMode::Auto || package.trailerSize < kChecksumEnd)
        return true;
    // Stored, a block is never larger than its content and prefix.
    uint64_t bound = InstallerHeadSize(stubImage, package) + TrailerBytes(package) +
                     package.afterLogicalEnd.size();
    for (const PackedFile& file : files) {
        std::string header, ignored;
        if (!MakeBlockHeader(file.storedName, file.dosDateTime, &header, &ignored))
            header = file.storedName + "||4294967295|";
        const uint64_t pieces =
            file.size == 0 ? 1 : (file.size + layout.pieceSize - 1) / layout.pieceSize;
        // Each piece adds its 4 bytes, header and terminating zero to the stored size of the data.
        bound += pieces * (4 + header.size() + 1) + file.size;
    }
    const uint64_t limit = layout.diskSize > 0 ? layout.diskSize : layout.volumeSize;
    // A volume limit below the estimate caps the largest volume.
    const uint64_t largest = limit > 0 && limit < bound ? limit : bound;
    return largest > kChecksumSizeLimit;
}

bool BuildVolumes(const std::string& stubImage, const PackageDescription& package,
                  const std::vector<PackedFile>& files, const LayoutOptions& layout,
                  VolumeOutputs& outputs, PackProgress* progress, std::string* error) {
    const BlockForm form = NeedsCheckedBlocks(stubImage, package, files, layout)
                               ? BlockForm::Zlib
                               : BlockForm::Smaller;
    Layout builder(stubImage, package, layout, form, outputs, progress);
    if (!builder.Begin(error)) return false;
    for (const PackedFile& file : files)
        if (!builder.AddFile(file, error)) return false;
    return builder.Finish(error);
}

bool BuildVolumes(const std::string& stubImage, const PackageDescription& package,
                  const std::vector<PackedFile>& files, const LayoutOptions& layout,
                  std::vector<std::string>* volumes, std::string* error) {
    MemoryOutputs outputs;
    if (!BuildVolumes(stubImage, package, files, layout, outputs, nullptr, error)) return false;
    volumes->clear();
    for (const auto& sink : outputs.sinks)
        volumes->push_back(sink->Take());
    return true;
}

// Errors from the memory sink are ignored, and the volume's bytes are returned as built.
std::string BuildFollowingVolume(const PackageDescription& package, const std::string& blocks) {
    MemorySink sink;
    std::string error;
    WriteFurtherVolumeHead(sink, &error);
    sink.Write(blocks);
    FinishFurtherVolume(sink, package, &error);
    return sink.Take();
}

std::string VolumeOutputPath(const std::string& outPath, size_t index, bool spanned) {
    if (index == 0) return outPath;
    // In spanned mode output 0 is the installer disk, so the index already equals the volume
    // number; otherwise output 0 is volume 1, and later outputs are numbered `index` + 1.
    if (spanned) return VolumeFileName(outPath, static_cast<int>(index));
    return VolumeFileName(VolumeBaseName(outPath), static_cast<int>(index + 1));
}

} // namespace zelkor
