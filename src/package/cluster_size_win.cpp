/*
 * Asks the platform for the cluster size of the drive that a path lies on.
 */
#include "package/cluster_size.h"

#include <windows.h>

namespace zelkor {

uint32_t GetClusterSize(const Text& path) {
    // The first three characters, such as "C:\", name the drive root.
    const Text root = path.substr(0, 3);
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD totalClusters = 0;
    if (!GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                           &totalClusters))
        return 0;
    // Eight sectors of 512 bytes give 4096; a failed query answers 0.
    return sectorsPerCluster * bytesPerSector;
}

} // namespace zelkor
