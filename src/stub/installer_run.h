// The installer run, orchestrated: temporary folders, the free-space
// question, the extraction and the engine's launch are leaves that return
// what happened; the run puts them together (the web installer's branch in
// stub/web_install.h) and hands its result to the top of the program.
#pragma once

#include "util/run_result.h"
#include "util/run_ui.h"
#include "util/text.h"

namespace zelkor {

class TGFileInfo;

// The stub window's first timer tick: the whole installer run, then the
// quit message. `context` is the RunResult that receives the outcome.
void InstallerRunTick(void* context);
// The stub window is going away: its setup folder goes with it.
void RemoveSetupFolderOnDestroy(void* context);

RunResult PerformSetupRun(RunUi& ui);
RunResult ExtractAndRun(RunUi& ui, const Text& folder, const Text& packagePath,
                        const Text& agentName, const Text& extraSwitches, bool foreground);
// The free-space question; the ask-before-extract one only in the foreground.
bool ConfirmTempSpace(RunUi& ui, const Text& folder, const TGFileInfo& descriptor, bool foreground);
// The installer's switches passed on to the engine: all but "/log=".
Text EngineSwitches();
// "/hide", an unattended run ("/quiet") or the package's hidden-setup item.
bool IsHiddenRun(RunUi& ui, const TGFileInfo& own);
// Nobody attends the run: no window, and no box waits for an answer.
inline constexpr char kUnattendedSwitch[] = "/quiet";
// Appends the run's trace, with times, to the file named.
inline constexpr char kLogSwitch[] = "/log=";
// The run shows no window.
inline constexpr char kHideSwitch[] = "/hide";

} // namespace zelkor
