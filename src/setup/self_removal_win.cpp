#include "setup/self_removal.h"

#include <windows.h>

#include "setup/setup_run.h"
#include "util/file_helpers.h"
#include "util/platform_folders.h"
#include "util/process_info.h"
#include "util/random_numbers.h"
#include "util/win_handles.h"

namespace zelkor {

void DeleteMySelf(bool removeFolder) {
    const Text exePath = ProgramPath();
    const Text system = SystemDir(true);
    const Text temp = TempDir(true);
    const Text name = FillText("_DEL_ME_%.BAT", UIntToText(SystemRandomBits()));
    const Text batch = temp + name;
    if (system.empty() || temp.empty()) return;

    SetFileAttributesA(exePath.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Leave the program's folder, so that it is not in use when removed.
    SetCurrentDirectoryA(temp.c_str());
    // Never a file that already stood there: someone else's batch would run.
    if (!WriteFileText(batch,
                       SelfRemovalBatchText(exePath, ProgramDir(false), batch, system + "PING.EXE",
                                            removeFolder),
                       0, FileWrite::CreateNew))
        return;
    // Named from its folder, now the current one, the batch reaches the
    // command processor without a "%" or blank of the folder's name to misread.
    const KernelHandle started(RunProgram(system + "cmd.exe", FillText("/c .\\%", name), SW_HIDE));
}

} // namespace zelkor
