#include "setup/setup_run.h"

#include <windows.h>

#include <utility>

#include "package/file_info.h"
#include "setup/folder_trust.h"
#include "setup/setup_logic.h"
#include "setup/span_relaunch.h"
#include "util/file_helpers.h"
#include "util/ini_registry.h"
#include "util/path_calls.h"
#include "util/path_text.h"
#include "util/platform_folders.h"
#include "util/private_folder.h"
#include "util/process_info.h"
#include "util/random_numbers.h"
#include "util/switches.h"
#include "util/system_text.h"
#include "util/trace.h"
#include "util/win_handles.h"
#include "util/window_helpers.h"

namespace zelkor {
namespace {

// Process-wide folder state: each value is chosen once per run.
struct SetupFolders {
    Text setup;
    bool setupChosen = false;
    SetupFolderClaim claim = SetupFolderClaim::Claimed;
    bool altRootChosen = false;
    Text altRoot;
    Text altFolder;
    // The existing "<letter>:\TEMP" the alternative root lies in, held so
    // that it cannot be moved away and another put in its place.
    FileHandle altRootPin;
};

SetupFolders& Folders() {
    // Never destroyed: the stub ends with ExitProcess, which runs no destructor.
    static SetupFolders& folders = *new SetupFolders();
    return folders;
}

// How long a shown engine's last dialog may take to appear after the engine
// has ended. The sample engine's dialog, a process of its own, showed after
// 81 to 335 ms (median 160) under Wine; the grace leaves room above that.
constexpr DWORD kEngineDialogGraceMs = 500;
constexpr DWORD kWindowPollMs = 20;

constexpr char kUnreadablePathMessage[] =
    "Setup cannot start from this folder: its name has characters of another language than "
    "this system's, and no short name.\r\n%";

bool IsFixedDrive(char letter) {
    const char root[4] = {letter, ':', '\\', 0};
    return GetDriveTypeA(root) == DRIVE_FIXED;
}

// An existing "<letter>:\TEMP" may have been made by any user, or be a
// link: it is used only when nobody but the user, SYSTEM and the
// administrators could have made or changed it, and then held open, not
// shared for deletion.
bool PinTrustedTempRoot(const Text& root, const Text& userSid, FileHandle& pin) {
    pin.Reset(CreateFileA(root.c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (pin && MayUseFolderNotMadeByRun(ReadFolderSecurity(root, pin.Get()), userSid)) return true;
    ProcessTrace() << " Not used, others could change it: " << root << EndLine;
    pin.Reset();
    return false;
}

} // namespace

RunResult LaunchEngine(RunUi& ui, const TGFileInfo& own, bool isAgentProgram, const Text& folder,
                       const Text& runEntry, const Text& extraSwitches, bool foreground) {
    const Text programFolder = ProgramDir(true);
    const Text runTag = RunTag(CurrentThreadId());
    // An engine may read only ANSI texts: every path it is handed has a
    // form in the system's code page, the short one where the long has none.
    // A spanned copy hands on the origin it was given.
    const Text handedOrigin = GetSwitchValueIn(extraSwitches, kOriginExeSwitch);
    const Text programPath = handedOrigin.empty() ? ProgramPath() : handedOrigin;
    const Text origin = PathForAnsiProgram(programPath);
    EngineLaunch launch = BuildEngineCommandLine(
        folder, runEntry,
        handedOrigin.empty() ? extraSwitches : ReplaceAll(extraSwitches, handedOrigin, origin),
        runTag, origin, isAgentProgram);
    const Text longEnginePath = launch.enginePath;
    launch.enginePath = PathForAnsiProgram(longEnginePath);
    const Text engineFolder = PathForAnsiProgram(folder);
    if (origin.empty() || launch.enginePath.empty() || engineFolder.empty()) {
        const Text unreadable = origin.empty() ? programPath : longEnginePath;
        ProcessTrace() << " No ANSI or short form: " << unreadable << EndLine;
        ui.TellError(FillText(kUnreadablePathMessage, FileFolderPart(unreadable)), Text(), 0,
                     Text());
        RunResult refused;
        refused.exitCode = kExitSetupFailed;
        return refused;
    }
    const Text installedInfo = programFolder + own.GetOriginalFileName();
    // Read before the engine runs: it may rewrite the installed descriptor.
    Text links[kShortcutRuleCount];
    for (int i = 0; i < kShortcutRuleCount; ++i)
        links[i] = IniReadText(installedInfo, kUnInstallSection, kShortcutRules[i].linkKey, "");
    Text& args = launch.arguments;
    args = RemoveSwitch(RemoveSwitch(args, kSpanLevelSwitch), kSpanFileSwitch);
    ProcessTrace() << " ==== WinExec(Setup.exe) >>" << QuotedCommandLine(launch.enginePath, args)
                   << "<<" << EndLine;

    Text atomName = kCompletionAtomPrefix;
    atomName += runTag;
    GlobalAddAtomA(atomName.c_str()); // the engine deletes it when it completes
    // The engine works in its own folder, not in the one the installer
    // was started from (a download folder holds anything), and holds the
    // setup folder's lock for as long as it runs.
    const KernelHandle process(
        RunProgram(launch.enginePath, args, foreground ? SW_SHOW : SW_HIDE, engineFolder, true));
    RunResult result;
    result.platformError = process ? 0 : GetLastError();
    ui.ShowWindow(false);
    if (process) {
        WaitForProcess(process.Get());
        DWORD exitCode = 0;
        GetExitCodeProcess(process.Get(), &exitCode);
        result.exitCode = exitCode;
    } else {
        result.exitCode = result.platformError ? result.platformError : kExitSetupFailed;
    }
    Text dialogClass = kEngineDialogClassPrefix;
    dialogClass += runTag;
    // A shown engine may start its last dialog as it ends; a hidden run
    // waits only for a dialog that is already there.
    if (process && foreground) WaitUntilWindowExists(dialogClass, kEngineDialogGraceMs);
    WaitWhileWindowExists(dialogClass, nullptr);

    const ATOM atom = GlobalFindAtomA(atomName.c_str());
    result.completed = atom == 0;
    if (atom) GlobalDeleteAtom(atom);
    if (result.completed) {
        const Text downloadedInfo = programFolder + own.GetInfoFileName();
        for (int i = 0; i < kShortcutRuleCount; ++i)
            if (RemovesShortcut(
                    IniReadText(downloadedInfo, kNewSetupSection, kShortcutRules[i].removeKey, "0"),
                    links[i]) &&
                FileExists(links[i]))
                DeletePath(links[i]);
    }
    return result;
}

Text GetSetupTempDir() {
    SetupFolders& folders = Folders();
    // Another run's folder may be free at a later call: the resident
    // agent's next update.
    if (!folders.setupChosen || folders.claim == SetupFolderClaim::InUse) {
        folders.setupChosen = true;
        const Text name = SetupFolderName(TempDir(true), FileDosDateTime(ProgramPath()));
        folders.claim = ClaimSetupFolder(name);
        if (folders.claim == SetupFolderClaim::Claimed) folders.setup = name;
    }
    return folders.setup;
}

Text ClaimedSetupDir() {
    return Folders().setup;
}

void ReleaseSetupTempDir() {
    SetupFolders& folders = Folders();
    if (!folders.setupChosen) return;
    if (!folders.setup.empty()) RemoveDirTree(folders.setup, false);
    ReleaseSetupFolder();
    folders.setupChosen = false;
    folders.setup.clear();
}

RunResult RefusedSetupRun() {
    RunResult refused;
    refused.exitCode =
        Folders().claim == SetupFolderClaim::InUse ? kExitAnotherInstall : kExitSetupFailed;
    return refused;
}

bool FindAltTempRoot() {
    SetupFolders& folders = Folders();
    if (folders.altRootChosen) return !folders.altRoot.empty();
    folders.altRootChosen = true;
    double freeSpace[kAltTempDriveCount] = {0, 0, 0};
    bool nested[kAltTempDriveCount] = {false, false, false};
    FileHandle pins[kAltTempDriveCount];
    const Text userSid = CurrentUserSid();
    for (int i = 0; i < kAltTempDriveCount; ++i) {
        const char letter = kAltTempDrives[i];
        if (!IsFixedDrive(letter)) continue;
        Text probe(1, letter);
        probe += ":\\TEMP";
        if (FolderExists(probe)) {
            if (!PinTrustedTempRoot(probe, userSid, pins[i])) continue;
            nested[i] = true;
            probe += "\\TEMP";
            probe += UIntToText(uint32_t(SystemRandomBits()));
        }
        // Only a probe folder made new is the run's own to write and remove.
        if (!CreatePrivateFolder(probe)) continue;
        const Text marker = probe + "\\~aa.tmp";
        WriteFileText(marker, "aa", 0, false);
        if (FileExists(marker)) freeSpace[i] = DiskFree(probe);
        RemoveDirTree(probe, false);
    }
    const char best = ChooseAltTempDrive(freeSpace, TempDir(true));
    for (int i = 0; i < kAltTempDriveCount; ++i) {
        if (kAltTempDrives[i] != best) continue;
        // As found when probed: a "TEMP" made later is not taken for one
        // that was checked.
        folders.altRoot.assign(1, best);
        folders.altRoot += nested[i] ? ":\\TEMP\\TEMP" : ":\\TEMP";
        folders.altRootPin = std::move(pins[i]);
    }
    return !folders.altRoot.empty();
}

Text GetAltTempDir() {
    SetupFolders& folders = Folders();
    if (folders.altFolder.empty() && !folders.altRoot.empty())
        folders.altFolder = MakeAltTempFolder(folders.altRoot);
    return folders.altFolder;
}

void RemoveAltTempDir() {
    SetupFolders& folders = Folders();
    if (folders.altFolder.empty()) return;
    RemoveAltTempFolder(folders.altFolder);
    // A later run makes a new one.
    folders.altFolder.clear();
}

bool HasRoomForSetup(const Text& folder, const TGFileInfo& package) {
    return package.GetSpaceNeeded(folder) < DiskFree(folder) && FolderExists(folder);
}

void* RunProgram(const Text& program, const Text& arguments, unsigned short showMode,
                 const Text& folder, bool inheritLock) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showMode;
    PROCESS_INFORMATION process{};
    const SystemText application(program);
    SystemText line(QuotedCommandLine(program, arguments)); // CreateProcess may write into it
    const SystemText current(folder);
    if (!PickCall(CreateProcessA, CreateProcessW)(
            application, const_cast<char*>(static_cast<const char*>(line)), nullptr, nullptr,
            inheritLock, 0, nullptr, folder.empty() ? nullptr : static_cast<const char*>(current),
            &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

void WaitForProcess(void* process) {
    // The handle, not the exit code: an engine may end with 259 (STILL_ACTIVE).
    WaitPumpingFor(process);
}

bool GetForcePrompt() {
    return RegReadText("HKEY_CURRENT_USER\\Software\\Morvelin\\Zelkor\\SpanDisk", "ForcePrompt",
                       "0") == "1";
}

void WaitUntilWindowExists(const Text& className, unsigned long ms) {
    const DWORD end = GetTickCount() + ms;
    while (!FindWindowA(className.c_str(), nullptr) && LONG(GetTickCount() - end) < 0)
        PumpMessages(kWindowPollMs);
}

void WaitWhileWindowExists(const Text& className, const char* title) {
    while (FindWindowA(className.c_str(), title)) {
        PumpMessages(0);
        Sleep(100);
    }
}

} // namespace zelkor
