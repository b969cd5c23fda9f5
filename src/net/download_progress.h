// Read size, step size and progress-bar arithmetic of a download.
#pragma once

#include <cstdint>

namespace zelkor {

// A read returns only once it is full or the body has ended, and the window
// waits for it: reads grow while they are quick (large reads are what
// WinINet serves fastest) and shrink when they take long (a slow line).
constexpr uint32_t kMinReadSize = 10240;
constexpr uint32_t kMaxReadSize = 262144;
constexpr uint32_t kQuickReadMs = 25;
constexpr uint32_t kSlowReadMs = 100;
// The most bytes one step of the bar stands for.
constexpr int64_t kMaxStepBytes = 10240;
// The bar's range travels as a 16-bit number.
constexpr int64_t kMaxBarSteps = 65535;

// The size of the next read, after one of `size` bytes took `elapsedMs`.
uint32_t NextReadSize(uint32_t size, uint32_t elapsedMs);

// The bytes of one step: a tenth of the file, at most kMaxStepBytes, at
// least one byte.
int64_t DownloadChunkSize(int64_t size);
// numerator / denominator rounded to the nearest, halves to even;
// numerator >= 0, denominator > 0.
int64_t RoundHalfEven(int64_t numerator, int64_t denominator);

// The bar moves by bytes: one step per `chunk` bytes (the last, shorter
// piece of the file counts as one), and one per `chunksPerStep` such
// pieces when the file has more than 65,535 of them, so that it fits the
// bar's range. However large the reads, the bar takes as many evenly spaced
// steps as it did with one read per piece.
struct DownloadProgress {
    int high = 0;
    int position = 0;
    int64_t size = 0;
    int64_t chunk = 1;
    int64_t chunksPerStep = 1;
    int64_t chunks = 0; // pieces reached, counted from the start of the file
};

DownloadProgress StartDownloadProgress(int64_t size, int64_t done, int64_t chunk);
// The bytes done so far (counted from the start of the file): the number of
// steps the bar moves now.
int64_t AdvanceDownloadProgress(DownloadProgress& progress, int64_t done);

} // namespace zelkor
