/*
 * Keeps a download into memory within both its announced size and the fixed maximum.
 */
#include "net/memory_download.h"

namespace zelkor {

int64_t MemoryDownloadLimit(int64_t announcedSize) {
    return announcedSize > kMaxMemoryDownload ? -1 : announcedSize;
}

bool AppendWithinLimit(Text& content, const char* bytes, size_t count, int64_t limit) {
    // A limit of -1, or one already reached, leaves room 0. For limit 100 with 90 bytes held and
    // 20 offered, 10 bytes are appended and false is returned.
    const uint64_t room = limit > int64_t(content.size()) ? uint64_t(limit) - content.size() : 0;
    const bool fits = count <= room;
    content.append(bytes, fits ? count : size_t(room));
    return fits;
}

Text TooLargeError(const Text& url) {
    return url + "<P><P>File Too Large !";
}

} // namespace zelkor
