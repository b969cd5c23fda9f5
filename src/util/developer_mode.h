// The developer mode: the environment variable "DVX" set to "947" makes the
// agent say more.
#pragma once

#include "util/text.h"

namespace zelkor {

bool DeveloperModeValue(const Text& value);

// Windows layer: reads "DVX" now; IsDeveloperMode keeps the first answer
// for the run.
bool ReadDeveloperMode();
bool IsDeveloperMode();

} // namespace zelkor
