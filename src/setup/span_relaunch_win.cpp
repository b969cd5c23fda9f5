// The level-1 run of spanned media: copy, start the copy, end.
#include <windows.h>

#include "setup/setup_run.h"
#include "setup/span_relaunch.h"
#include "util/process_info.h"
#include "util/switches.h"
#include "util/trace.h"
#include "util/win_handles.h"

namespace zelkor {

RunResult SpanRelaunch() {
    // Without its own setup folder the copy would land in the current one.
    if (GetSetupTempDir().empty()) return RefusedSetupRun();
    const Text programPath = ProgramPath();
    const Text copyPath = SpanCopyPath(GetSetupTempDir(), programPath);
    const Text args = SpanRelaunchArgs(CommandLineArgs(), programPath);
    Trace() << CurrentProcessId() << " ==== SpanRelaunch >>" << QuotedCommandLine(copyPath, args)
            << "<<" << EndLine;
    // The copy keeps the original's modification time, so that both levels
    // name the same setup folder.
    if (CopyFileA(programPath.c_str(), copyPath.c_str(), FALSE)) {
        // A file copied from a CD is read-only; the copy must remove itself.
        SetFileAttributesA(copyPath.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (KernelHandle(RunProgram(copyPath, args, SW_HIDE))) return RunResult();
    }
    RunResult failed;
    failed.platformError = GetLastError();
    failed.exitCode = failed.platformError ? failed.platformError : kExitSetupFailed;
    return failed;
}

} // namespace zelkor
