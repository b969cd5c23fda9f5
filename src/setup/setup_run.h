// The installer run's leaves: temporary folders, the free-space question,
// and the setup engine's start, wait and completion. The run itself is
// orchestrated from stub/.
#pragma once

#include "setup/setup_folder.h"
#include "util/run_result.h"
#include "util/run_ui.h"
#include "util/text.h"

namespace zelkor {

class TGFileInfo;

// "<temp>SETUP_<n>", claimed, emptied and made on first use; empty when it
// could not be claimed, and RefusedSetupRun() says how a run then ends:
// nothing touched or run, 1618 for another run's folder, else 1603.
// While another run holds it, each call tries again.
Text GetSetupTempDir();
// The folder this run claimed, empty when none: never claims.
Text ClaimedSetupDir();
RunResult RefusedSetupRun();
// Removes the setup folder and lets the claim go; the next GetSetupTempDir
// claims it anew. A manual run of the same installer may then take it.
void ReleaseSetupTempDir();
bool FindAltTempRoot();
Text GetAltTempDir();
void RemoveAltTempDir();
// `package` is the descriptor of the package to extract.
bool HasRoomForSetup(const Text& folder, const TGFileInfo& package);
bool GetForcePrompt();

// Starts the engine from `folder`, waits for it and its dialog, and removes
// the shortcuts a completed run asks to remove. `own` is the running
// program's descriptor.
RunResult LaunchEngine(RunUi& ui, const TGFileInfo& own, bool isAgentProgram, const Text& folder,
                       const Text& runEntry, const Text& extraSwitches, bool foreground);

// Starts the program at that full path, and at no other: the path is the
// application name and quoted on the command line. `folder` is its current
// folder (empty: ours). With `inheritLock` it inherits the setup folder's
// lock, the one handle of ours made inheritable. The process handle, or
// null when it was not started.
void* RunProgram(const Text& program, const Text& arguments, unsigned short showMode,
                 const Text& folder = Text(), bool inheritLock = false);
void WaitForProcess(void* process);
// Returns once a top-level window of the class exists, or after `ms`.
void WaitUntilWindowExists(const Text& className, unsigned long ms);
void WaitWhileWindowExists(const Text& className, const char* title);

} // namespace zelkor
