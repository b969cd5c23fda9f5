// The cluster size of a drive, which the space a package needs is counted
// in: the platform's answer (Win32, or POSIX for zelkor-pack).
#pragma once

#include <cstdint>

#include "util/text.h"

namespace zelkor {

// Cluster size in bytes of the drive whose root is the first three
// characters of `path`; 0 when the query fails.
uint32_t GetClusterSize(const Text& path);

} // namespace zelkor
