#include "package/path_list.h"

namespace zelkor {

bool ListsPath(const Text& paths, const Text& path) {
    // Not rfind: it compares at every position, which made the extraction
    // of a package of many files quadratic.
    return paths.find(FillText("|%|", UpperCaseAscii(path))) != Text::npos;
}

void AddPath(Text& paths, const Text& path) {
    paths += UpperCaseAscii(path);
    paths += '|';
}

} // namespace zelkor
