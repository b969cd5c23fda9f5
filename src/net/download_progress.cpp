/*
 * Holds the arithmetic of the download loop. NextReadSize adapts the read length, and
 * DownloadChunkSize and RoundHalfEven fix how many bytes one bar step stands for.
 * StartDownloadProgress sets up the chunk and chunksPerStep values that AdvanceDownloadProgress
 * relies on, so it must run first.
 */
#include "net/download_progress.h"

namespace zelkor {

uint32_t NextReadSize(uint32_t size, uint32_t elapsedMs) {
    // Example: a 10,240-byte read that finished in 20 ms makes the next one 20,480; doubling stops
    // at 262,144.
    if (elapsedMs < kQuickReadMs) return size < kMaxReadSize / 2 ? size * 2 : kMaxReadSize;
    if (elapsedMs > kSlowReadMs) return size > kMinReadSize * 2 ? size / 2 : kMinReadSize;
    return size;
}

int64_t DownloadChunkSize(int64_t size) {
    const int64_t tenth = size / 10;
    if (tenth > kMaxStepBytes) return kMaxStepBytes;
    // Below 10 bytes a tenth is 0: a step of 0 bytes would divide by zero.
    return tenth < 1 ? 1 : tenth;
}

int64_t RoundHalfEven(int64_t numerator, int64_t denominator) {
    const int64_t quotient = numerator / denominator;
    const int64_t twiceRemainder = (numerator % denominator) * 2;
    if (twiceRemainder > denominator) return quotient + 1;
    // Example: 25/10 has twice the remainder equal to 10, so the even quotient 2 stays, while
    // 35/10 rounds from 3 up to 4.
    if (twiceRemainder == denominator) return quotient + (quotient & 1);
    return quotient;
}

DownloadProgress StartDownloadProgress(int64_t size, int64_t done, int64_t chunk) {
    DownloadProgress progress;
    if (size < 0 || done < 0 || chunk < 1) return progress;
    // One more than the rounded count of pieces; a size of 100,000 with a chunk of 10,000 gives
    // 11.
    const int64_t chunks = RoundHalfEven(size, chunk) + 1;
    progress.size = size;
    progress.chunk = chunk;
    // Ceiling division keeps high at 65,535 or below.
    progress.chunksPerStep = (chunks + kMaxBarSteps - 1) / kMaxBarSteps;
    progress.high = int((chunks + progress.chunksPerStep - 1) / progress.chunksPerStep);
    progress.chunks = RoundHalfEven(done, chunk);
    progress.position = int(progress.chunks / progress.chunksPerStep);
    return progress;
}

int64_t AdvanceDownloadProgress(DownloadProgress& progress, int64_t done) {
    // Whole pieces while the file is still coming; the short last one too
    // once it is complete.
    const int64_t reached =
        (done >= progress.size ? done + progress.chunk - 1 : done) / progress.chunk;
    if (reached <= progress.chunks) return 0;
    // Measured in whole steps, so reaching more pieces inside the same step moves the bar by 0.
    const int64_t steps =
        reached / progress.chunksPerStep - progress.chunks / progress.chunksPerStep;
    progress.chunks = reached;
    return steps;
}

} // namespace zelkor
