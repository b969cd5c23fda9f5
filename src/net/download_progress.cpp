#include "net/download_progress.h"

namespace zelkor {

uint32_t NextReadSize(uint32_t size, uint32_t elapsedMs) {
    if (elapsedMs < kQuickReadMs) return size < kMaxReadSize / 2 ? size * 2 : kMaxReadSize;
    if (elapsedMs > kSlowReadMs) return size > kMinReadSize * 2 ? size / 2 : kMinReadSize;
    return size;
}

uint32_t DownloadChunkSize(uint32_t size) {
    const uint32_t tenth = size / 10;
    if (tenth > kMaxStepBytes) return kMaxStepBytes;
    // Below 10 bytes a tenth is 0: a step of 0 bytes would divide by zero.
    return tenth < 1 ? 1 : tenth;
}

uint32_t RoundHalfEven(uint32_t numerator, uint32_t denominator) {
    const uint32_t quotient = numerator / denominator;
    // The remainder is below the denominator; twice it fits in 33 bits.
    const uint64_t twiceRemainder = uint64_t(numerator % denominator) * 2;
    if (twiceRemainder > denominator) return quotient + 1;
    if (twiceRemainder == denominator) return quotient + (quotient & 1);
    return quotient;
}

DownloadProgress StartDownloadProgress(uint32_t size, uint32_t done, uint32_t chunk) {
    DownloadProgress progress;
    if (chunk == 0) return progress;
    const uint32_t chunks = RoundHalfEven(size, chunk) + 1;
    progress.size = size;
    progress.chunk = chunk;
    progress.chunksPerStep = (chunks + kMaxBarSteps - 1) / kMaxBarSteps;
    progress.high = int((chunks + progress.chunksPerStep - 1) / progress.chunksPerStep);
    progress.chunks = RoundHalfEven(done, chunk);
    progress.position = int(progress.chunks / progress.chunksPerStep);
    return progress;
}

uint32_t AdvanceDownloadProgress(DownloadProgress& progress, uint32_t done) {
    // Whole pieces while the file is still coming; the short last one too
    // once it is complete.
    const uint32_t reached =
        (done >= progress.size ? done + progress.chunk - 1 : done) / progress.chunk;
    if (reached <= progress.chunks) return 0;
    const uint32_t steps =
        reached / progress.chunksPerStep - progress.chunks / progress.chunksPerStep;
    progress.chunks = reached;
    return steps;
}

} // namespace zelkor
