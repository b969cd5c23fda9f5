// A walk over every volume of a package and, on request, every block in
// it, as the stub reads them: the reports and the integrity check of
// zelkor-pack share it.
#pragma once

#include <cstdint>
#include <string>

#include "package/block_stream.h"
#include "package/trailer.h"

namespace zelkor {

// What the package checksum of a volume says.
enum class ChecksumState {
    Pass,
    Fail,
    // The stub does not sum a file above 50 MiB.
    OffBySize,
    // The builder stored the value that switches the check off.
    OffByBuilder,
};

ChecksumState ChecksumStateOf(uint32_t computed, uint32_t stored);
// "PASS", "FAIL", "off above 50 MiB", "off (stored 1234)".
std::string ChecksumStateText(ChecksumState state);

class VolumeVisitor {
  public:
    // `source` is null when the volume file is missing (the walk ends).
    virtual void Volume(int number, const std::string& path, ByteSource* source,
                        const TrailerRecord& record, ChecksumState checksum) = 0;
    // A block of the current volume; `list` for the descriptor lists.
    // False ends the walk.
    virtual bool Block(ByteSource& source, const BlockFrame& frame, uint32_t number, bool list) = 0;
    // A block whose length cannot be read, or runs past its volume: the
    // walk ends.
    virtual void Problem(const std::string& problem) = 0;

  protected:
    ~VolumeVisitor() = default;
};

// Follows MoreVolumes from `firstVolume`; with `blocks`, visits the blocks
// of every volume whose magic matches.
void WalkVolumes(const std::string& firstVolume, bool blocks, VolumeVisitor& visitor);

} // namespace zelkor
