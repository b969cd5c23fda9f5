// The download's side of the run's signals: it obeys the abort request
// (util/run_control.h) and owns the WinINet library.
#pragma once

#include "util/run_control.h"

namespace zelkor {

// Frees WinINet if a download loaded it; no WinINet call follows.
void UnloadWinINet();

} // namespace zelkor
