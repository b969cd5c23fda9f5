// `zelkor-pack extract`: unpacks a package (all its volumes) into a folder
// with the stub's own block-stream logic.
#pragma once

#include <string>

#include "code_page.h"
#include "console.h"

namespace zelkor {

// Extracts into a new folder beside the destination and moves it into place
// only when every block was read, checked and written; prints each file and
// the run entry. Refuses a damaged package, a missing volume or a
// destination that holds files with exit status 1, leaving the destination
// as it was. Names are written in UTF-8, decoded from `codePage` (the
// Windows builder writes them as stored, in the system's code page).
int RunExtract(const std::string& package, const std::string& destination, unsigned codePage,
               Console& console);

} // namespace zelkor
