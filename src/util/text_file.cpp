/*
 * Keeps the UTF-8 mark once and tests whether bytes begin with it.
 */
#include "util/text_file.h"

#include <cstring>

namespace zelkor {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool HasUtf8Mark(const Text& bytes) {
    return bytes.size() >= 3 && std::memcmp(bytes.data(), kUtf8Mark, 3) == 0;
}

} // namespace zelkor
