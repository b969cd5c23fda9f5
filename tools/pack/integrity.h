// What can be known of a package's soundness without running it: the
// checksum of each volume, and the zlib check of each block where no
// checksum covers it. Said plainly, for inspect and extract.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "volume_walk.h"

namespace zelkor {

struct PackageIntegrity {
    std::vector<ChecksumState> checksums; // one per volume found
    std::string missingVolume;            // path of a missing volume, if any
    uint64_t fileBlocks = 0;
    // Blocks with a check value: zlib blocks and solid groups.
    uint64_t zlibBlocks = 0;
    uint64_t groupBlocks = 0;
    // Blocks that were inflated, their zlib check value included.
    uint64_t inflatedBlocks = 0;
    // Stored blocks that hold a file where no passing checksum covers them:
    // nothing can tell whether they are sound.
    uint64_t unverifiableBlocks = 0;
    // The first damage found (a checksum that fails, a block that cannot be
    // read or inflated); empty when none was.
    std::string damage;

    bool Damaged() const { return !damage.empty() || !missingVolume.empty(); }
};

// Walks the whole set from its first volume; `inflate` inflates every zlib
// block (inspect --verify).
PackageIntegrity CheckIntegrity(const std::string& firstVolume, bool inflate);

// "checksum off above 50 MiB; every block verified" and the like.
std::string IntegrityText(const PackageIntegrity& integrity, bool inflated);

} // namespace zelkor
