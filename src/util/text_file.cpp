#include "util/text_file.h"

namespace zelkor {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool HasUtf8Mark(const Text& bytes) {
    return bytes.compare(0, 3, kUtf8Mark) == 0;
}

} // namespace zelkor
