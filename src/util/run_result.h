// What a run ended with. Leaves return it; only the top of the program turns
// it into the process exit code.
#pragma once

namespace zelkor {

// Exit codes when the engine did not run (the engine's own code otherwise).
constexpr unsigned long kExitPackageInvalid = 1620;
constexpr unsigned long kExitUserCancelled = 1602;
constexpr unsigned long kExitSetupFailed = 1603;

struct RunResult {
    // The setup engine's own code, or why the run ended without it.
    unsigned long exitCode = 0;
    // The platform's error code where a call failed; 0 otherwise.
    unsigned long platformError = 0;
    // The engine deleted the completion atom: the run completed.
    bool completed = false;
};

} // namespace zelkor
