// Lists of paths for the extraction's bookkeeping: upper-cased, each
// followed by "|" (no file name holds one), after a leading "|".
#pragma once

#include "util/text.h"

namespace zelkor {

bool ListsPath(const Text& paths, const Text& path);
void AddPath(Text& paths, const Text& path);

} // namespace zelkor
