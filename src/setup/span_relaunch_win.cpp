// The level-1 run of spanned media: copy, start the copy, end or wait.
#include <windows.h>

#include "setup/setup_run.h"
#include "setup/span_relaunch.h"
#include "util/file_helpers.h"
#include "util/path_calls.h"
#include "util/platform_folders.h"
#include "util/private_folder.h"
#include "util/process_info.h"
#include "util/random_numbers.h"
#include "util/switches.h"
#include "util/trace.h"
#include "util/win_handles.h"

namespace zelkor {

RunResult SpanRelaunch(bool waitForCopy) {
    const Text programPath = ProgramPath();
    const Text folder = SpanCopyFolder(TempDir(true), uint32_t(SystemRandomBits()));
    const Text copyPath = SpanCopyPath(folder, programPath);
    const Text args = SpanRelaunchArgs(CommandLineArgs(), programPath);
    ProcessTrace() << " ==== SpanRelaunch >>" << QuotedCommandLine(copyPath, args) << "<<"
                   << EndLine;
    // Only a folder made new is the run's own: nobody else can have put a
    // program at the copy's name. The copy keeps the original's
    // modification time, so that both levels name the same setup folder.
    const bool made = CreatePrivateFolder(folder);
    if (made && CopyPath(programPath, copyPath, true)) {
        // A file copied from a CD is read-only; the copy must remove itself.
        SetPathAttributes(copyPath, FILE_ATTRIBUTE_NORMAL);
        const KernelHandle copy(RunProgram(copyPath, args, SW_HIDE));
        if (copy) {
            RunResult started;
            if (waitForCopy) {
                WaitForProcess(copy.Get());
                DWORD exitCode = kExitSetupFailed;
                GetExitCodeProcess(copy.Get(), &exitCode);
                started.exitCode = exitCode;
            }
            return started;
        }
    }
    RunResult failed;
    failed.platformError = GetLastError();
    failed.exitCode = failed.platformError ? failed.platformError : kExitSetupFailed;
    if (made) RemoveDirTree(folder, false);
    return failed;
}

} // namespace zelkor
