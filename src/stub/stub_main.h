#pragma once

namespace zelkor {

// The program's main routine: reads the own descriptor, frames the run with
// its start and end lines and dispatches to the run mode. Returns the
// process exit code: the installer run's, 0 for the other modes.
unsigned long StubMain();
unsigned long DoRunStubWin();

} // namespace zelkor
