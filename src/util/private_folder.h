// Folders that only their owner (the user who made them), the system and
// the administrators may enter (Windows layer).
#pragma once

#include "util/text.h"

namespace zelkor {

// Creates the folder (its parents as needed) for its owner, the user who
// makes it, SYSTEM and the administrators only; false when it could not be
// made new, so that whatever stood at the name is never taken for it.
bool CreatePrivateFolder(const Text& path);

} // namespace zelkor
