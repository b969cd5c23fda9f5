// The bound of a download into memory: what the update agent reads there
// (descriptor files, inform pages) is small, and a server must not make
// the process hold more than it announced or than such a file can be.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/text.h"

namespace zelkor {

constexpr int64_t kMaxMemoryDownload = 1048576;

// The bytes a download into memory may take: the announced size, or -1
// when that is more than the maximum (nothing is then read).
int64_t MemoryDownloadLimit(int64_t announcedSize);
// Appends what the limit leaves room for; false when bytes had to be
// dropped (the body runs past the announced size), so the read must end.
bool AppendWithinLimit(Text& content, const char* bytes, size_t count, int64_t limit);
// The error of a download into memory refused for its size.
Text TooLargeError(const Text& url);

} // namespace zelkor
