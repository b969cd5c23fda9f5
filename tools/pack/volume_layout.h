// Cutting the packed files into blocks and the blocks into volumes, written
// into their outputs as the files are read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "block_encoder.h"
#include "byte_sink.h"
#include "pack_files.h"
#include "package_builder.h"

namespace zelkor {

constexpr uint64_t kDefaultPieceSize = 4 * 1024 * 1024;
// A block's length is a signed 32 bits; well below that keeps the header in.
constexpr uint64_t kMaxPieceSize = 1024 * 1024 * 1024;

// Whether every block carries a zlib check of its own.
enum class BlockChecks {
    // Where the package checksum cannot cover a volume: one that may
    // exceed 50 MiB (the stub does not sum those), or a checksum that is
    // switched off or given.
    Auto,
    Always,
    // Stored blocks wherever compression does not help, as older builders
    // wrote them (for tests of their packages).
    Never,
};

// How the files' blocks are compressed.
enum class Compression {
    // One zlib block per file or piece of a file, as every stub reads.
    Zlib,
    // Solid groups (package/solid_group.h): smaller, read by stubs of this
    // release and later only.
    Lzma,
};

struct LayoutOptions {
    Compression compression = Compression::Zlib;
    int level = 9;                          // zlib level, 0 to 9
    uint64_t pieceSize = kDefaultPieceSize; // most file bytes in one block
    uint64_t volumeSize = 0;                // most bytes in one volume file; 0: one volume
    // Spanned media: the most bytes on one disk; 0: not spanned. Disk 1
    // holds the installer and volume 1.
    uint64_t diskSize = 0;
    BlockChecks blockChecks = BlockChecks::Auto;
};

constexpr uint64_t kInGroups = UINT64_MAX;

// Hears of the build's progress.
class PackProgress {
  public:
    // A block of the file was written; `count` of its bytes are done.
    virtual void BytesPacked(const PackedFile& file, uint64_t count) = 0;
    // The file is packed: `blocks` blocks of `packedBytes` bytes in all, or
    // `blocks` pieces of solid groups (kInGroups), whose bytes it shares.
    virtual void FilePacked(const PackedFile& file, uint64_t blocks, uint64_t packedBytes) = 0;

  protected:
    ~PackProgress() = default;
};

// Opens the outputs of a build in order: entry 0 is the first file.
class VolumeOutputs {
  public:
    virtual ByteSink* Open(size_t index, std::string* error) = 0;

  protected:
    ~VolumeOutputs() = default;
};

// Whether the blocks of this build carry zlib checks: decided before the
// first is written, from the most bytes a volume can take.
bool NeedsCheckedBlocks(const std::string& stubImage, const PackageDescription& package,
                        const std::vector<PackedFile>& files, const LayoutOptions& layout);

// Volume 1 is the installer: the stub image, the lists, the package's raw
// blocks, then the files' blocks and its trailer. Further volumes hold
// blocks and a trailer of their own with DataOffset 0. Every volume but the
// last has MoreVolumes set. A file that does not fit is continued in the
// next volume as further blocks of the same name.
//
// Spanned media (diskSize set): the first output is the installer, a stub
// with the lists and a trailer but no files; volume 1 and the further
// volumes follow. Every one is marked as spanned media.
bool BuildVolumes(const std::string& stubImage, const PackageDescription& package,
                  const std::vector<PackedFile>& files, const LayoutOptions& layout,
                  VolumeOutputs& outputs, PackProgress* progress, std::string* error);
// The same in memory (tests).
bool BuildVolumes(const std::string& stubImage, const PackageDescription& package,
                  const std::vector<PackedFile>& files, const LayoutOptions& layout,
                  std::vector<std::string>* volumes, std::string* error);

// A further volume: the blocks, then the trailer.
std::string BuildFollowingVolume(const PackageDescription& package, const std::string& blocks);

// The file of entry `index` of what BuildVolumes made for OUT: OUT itself,
// then OUT.002, ...; on spanned media OUT, then OUT.001, OUT.002, ...
std::string VolumeOutputPath(const std::string& outPath, size_t index, bool spanned);

} // namespace zelkor
