#include "util/file_helpers.h"
namespace zelkor {

int64_t WriteChunkSize(int64_t total, int64_t parts, int64_t maximum) {
    // No parts would divide by zero; one part is the closest sound reading.
    if (parts < 1) parts = 1;
    int64_t n = total / parts;
    if (n <= 1024) return total < 1024 ? total : 1024;
    do {
        if (n > maximum) n = maximum;
        maximum /= 2;
    } while (maximum >= 1024 && n == total);
    return n;
}

bool DiskFreeRoot(const Text& path, bool extendedQuery, Text& root) {
    if (path.empty()) return false;
    if (extendedQuery && path.size() >= 3) {
        root = path;
    } else {
        root.assign(1, UpperAscii(path[0]));
        root += ":\\";
    }
    return true;
}

} // namespace zelkor
