#include "setup/self_removal.h"

#include <windows.h>

#include "setup/setup_run.h"
#include "util/file_helpers.h"
#include "util/path_calls.h"
#include "util/platform_folders.h"
#include "util/process_info.h"
#include "util/random_numbers.h"
#include "util/win_handles.h"

namespace zelkor {
namespace {

bool IsAscii(const Text& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The command processor reads a batch in the console's code page, not in
// ours: a name beyond ASCII goes in its short form where that is ASCII;
// where it is not, the batch first switches the console to UTF-8.
Text BatchName(const Text& path, bool& needsUtf8) {
    if (IsAscii(path)) return path;
    const Text shortForm = ShortPath(path);
    if (!shortForm.empty() && IsAscii(shortForm)) return shortForm;
    needsUtf8 = true;
    return path;
}

} // namespace

void DeleteMySelf(bool removeFolder) {
    const Text exePath = ProgramPath();
    const Text system = SystemDir(true);
    const Text temp = TempDir(true);
    const Text name = FillText("_DEL_ME_%.BAT", UIntToText(SystemRandomBits()));
    const Text batch = temp + name;
    if (system.empty() || temp.empty()) return;

    SetPathAttributes(exePath, FILE_ATTRIBUTE_NORMAL);
    // Leave the program's folder, so that it is not in use when removed.
    SetCurrentFolder(temp);
    bool needsUtf8 = false;
    const Text batchText =
        SelfRemovalBatchText(BatchName(exePath, needsUtf8), BatchName(ProgramDir(false), needsUtf8),
                             BatchName(temp, needsUtf8) + name, system + "PING.EXE", removeFolder);
    const Text codePage = needsUtf8 ? FillText("\"%chcp.com\" 65001 >NUL\r\n", system) : Text();
    // Never a file that already stood there: someone else's batch would run.
    if (!WriteFileText(batch, codePage + batchText, 0, FileWrite::CreateNew)) return;
    // Named from its folder, now the current one, the batch reaches the
    // command processor without a "%" or blank of the folder's name to misread.
    const KernelHandle started(RunProgram(system + "cmd.exe", FillText("/c .\\%", name), SW_HIDE));
}

} // namespace zelkor
