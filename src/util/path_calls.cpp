#include "util/path_calls.h"

namespace zelkor {
namespace {

// MAX_PATH less room for an 8.3 name: the plain form's limit for a folder.
// UTF-8 takes at least a byte per UTF-16 unit, so bytes are counted.
constexpr size_t kPlainFormLimit = 260 - 12;

} // namespace

Text LongPathForm(const Text& path) {
    if (path.size() < kPlainFormLimit || path[1] != ':') return path;
    Text form = FillText("\\\\?\\%", path);
    for (char& c : form)
        if (c == '/') c = '\\';
    return form;
}

} // namespace zelkor
