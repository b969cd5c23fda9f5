#include "update/process_analyzer.h"

#include <windows.h>
#include <tlhelp32.h>

#include <memory>

#include "package/file_info.h"
#include "util/ini_registry.h"
#include "util/path_calls.h"
#include "util/path_text.h"
#include "util/system_library.h"
#include "util/system_text.h"
#include "util/win_handles.h"
#include "util/window_helpers.h"

namespace zelkor {
namespace {

constexpr DWORD kQueryAndRead = 0x410; // PROCESS_QUERY_INFORMATION | PROCESS_VM_READ
constexpr DWORD kNameBuffer = 256;
constexpr uint32_t kFromAgentWParam = 15;
constexpr uint32_t kFromAgentLParam = 255;

using EnumProcessesFn = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
using EnumProcessModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
using ModuleNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
using SnapshotFn = HANDLE(WINAPI*)(DWORD, DWORD);
using ProcessWalkFn = BOOL(WINAPI*)(HANDLE, PROCESSENTRY32*);

template <typename Fn> Fn Bound(const char* library, const char* name) {
    return reinterpret_cast<Fn>(GetProcFromLibrary(library, name));
}

// Every process identifier, or none when PSAPI is missing. A plain buffer:
// the list is only read.
struct ProcessIdList {
    std::unique_ptr<DWORD[]> ids;
    DWORD count = 0;
};

ProcessIdList ProcessIds() {
    const auto enumProcesses = Bound<EnumProcessesFn>("PSAPI.dll", "EnumProcesses");
    ProcessIdList list;
    if (!enumProcesses) return list;
    for (DWORD bytes = 1024;; bytes += 1024) {
        list.ids.reset(new DWORD[bytes / sizeof(DWORD)]);
        DWORD returned = 0;
        if (!enumProcesses(list.ids.get(), bytes, &returned)) return {};
        if (returned < bytes) {
            list.count = returned / sizeof(DWORD);
            return list;
        }
    }
}

// PSAPI exists on the NT family only, where the wide names hold any script.
uint32_t FindWithPsapi(const Text& wanted, const Text& wantedShort, bool byPathOnly) {
    const auto enumModules = Bound<EnumProcessModulesFn>("PSAPI.dll", "EnumProcessModules");
    const auto fileName = Bound<ModuleNameFn>("PSAPI.dll", "GetModuleFileNameExW");
    if (!enumModules || !fileName) return 0;
    const ProcessIdList list = ProcessIds();
    const DWORD* const ids = list.ids.get();
    for (DWORD i = list.count; i > 0; --i) {
        const KernelHandle process(OpenProcess(kQueryAndRead, FALSE, ids[i - 1]));
        if (!process) continue;
        HMODULE module = nullptr;
        DWORD needed = 0;
        if (!enumModules(process.Get(), &module, sizeof module, &needed) || !module) continue;
        wchar_t path[kNameBuffer] = {};
        if (!fileName(process.Get(), module, path, kNameBuffer)) continue;
        path[kNameBuffer - 1] = L'\0';
        // The module's base name is the file name of its path.
        const Text exePath = TextFromWide(path);
        if (ProcessMatches(wanted, wantedShort, exePath,
                           byPathOnly ? Text() : FileNamePart(exePath), ShortPath(exePath)))
            return ids[i - 1];
    }
    return 0;
}

// The 95 family's way, where program texts are ANSI as its names are.
uint32_t FindWithToolHelp(const Text& wanted, const Text& wantedShort, bool byPathOnly) {
    const auto snapshot = Bound<SnapshotFn>(kKernel32Name, "CreateToolhelp32Snapshot");
    const auto first = Bound<ProcessWalkFn>(kKernel32Name, "Process32First");
    const auto next = Bound<ProcessWalkFn>(kKernel32Name, "Process32Next");
    if (!snapshot || !first || !next) return 0;
    const FileHandle processes(snapshot(TH32CS_SNAPPROCESS, 0));
    if (!processes) return 0;
    uint32_t found = 0;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = first(processes.Get(), &entry); more; more = next(processes.Get(), &entry)) {
        entry.szExeFile[MAX_PATH - 1] = '\0';
        const Text path = entry.szExeFile;
        if (ProcessMatches(wanted, wantedShort, path, byPathOnly ? Text() : FileNamePart(path),
                           ShortPath(path)))
            found = entry.th32ProcessID; // the last match of the snapshot
        entry.dwSize = sizeof entry;
    }
    return found;
}

class PlatformWindowFacts final : public WindowFacts {
  public:
    uintptr_t Owner(uintptr_t window) override {
        return reinterpret_cast<uintptr_t>(GetWindow(reinterpret_cast<HWND>(window), GW_OWNER));
    }
    bool HasTitle(uintptr_t window) override {
        char title[1024];
        return GetWindowTextA(reinterpret_cast<HWND>(window), title, sizeof title) > 0;
    }
    bool IsVisible(uintptr_t window) override {
        return IsWindowVisible(reinterpret_cast<HWND>(window)) != FALSE;
    }
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    TAnalizer& analyzer = *reinterpret_cast<TAnalizer*>(context);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == analyzer.processId) analyzer.Add(reinterpret_cast<uintptr_t>(window));
    return TRUE;
}

bool ProcessIdListed(DWORD id) {
    const ProcessIdList list = ProcessIds();
    for (DWORD i = 0; i < list.count; ++i)
        if (list.ids[i] == id) return true;
    return false;
}

} // namespace

uint32_t FindProcessId(const Text& program, bool byPathOnly, ProcessEnumeration method) {
    if (program.empty()) return 0;
    const Text wantedShort = ShortPath(program);
    if (method == ProcessEnumeration::Automatic)
        method = IsWindowsNT() ? ProcessEnumeration::Psapi : ProcessEnumeration::ToolHelp;
    return method == ProcessEnumeration::Psapi ? FindWithPsapi(program, wantedShort, byPathOnly)
                                               : FindWithToolHelp(program, wantedShort, byPathOnly);
}

bool IsProgramRunning(const Text& program) {
    return FindProcessId(Unquote(program, false), false) != 0;
}

void* FindMainWindow(const Text& program, bool byPathOnly) {
    const uint32_t id = FindProcessId(program, byPathOnly);
    if (!id) return nullptr;
    // Some 20 KB of slots: on the heap rather than the agent's stack.
    const std::unique_ptr<TAnalizer> analyzer(new TAnalizer(id));
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(analyzer.get()));
    PlatformWindowFacts facts;
    analyzer->Score(facts);
    return reinterpret_cast<void*>(analyzer->MainWindow());
}

bool PostProcessMessage(const Text& program, bool byPathOnly, uint32_t message, uint32_t wParam,
                        uint32_t lParam) {
    const HWND window = static_cast<HWND>(FindMainWindow(program, byPathOnly));
    return window && PostMessageA(window, message, WPARAM(wParam), LPARAM(lParam));
}

bool CloseProgram(const Text& program, bool byPathOnly) {
    return PostProcessMessage(program, byPathOnly, WM_CLOSE, kFromAgentWParam, kFromAgentLParam);
}

bool QuitProgram(const Text& program, bool byPathOnly) {
    return PostProcessMessage(program, byPathOnly, WM_QUIT, kFromAgentWParam, kFromAgentLParam);
}

bool TerminateProgram(const Text& program, bool byPathOnly) {
    const uint32_t id = FindProcessId(program, byPathOnly);
    if (!id) return false;
    const KernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, id));
    return process && TerminateProcess(process.Get(), 0);
}

void WaitForProgramEnd(const Text& programIn, int32_t timeoutMs) {
    const Text program = Unquote(programIn, false);
    const DWORD start = GetTickCount();
    // A stop request (a quit waiting) ends the wait as a time limit does.
    const auto timedOut = [&] {
        return (timeoutMs > 0 && GetTickCount() - start >= DWORD(timeoutMs)) || QuitPending();
    };
    // Looked at first, then every tenth of a second: a program that is not
    // running, or ends as soon as it is asked, holds the update up for
    // nothing (a whole second before the first look, and up to one after
    // its end, is what the user waited).
    constexpr DWORD kPollMs = 100;
    if (IsWindowsNT()) {
        const DWORD id = FindProcessId(program, false);
        if (!id) return;
        // Its handle where one may be had: an ended program's id may be
        // given to another, its handle's signal cannot be mistaken.
        const KernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, id));
        const auto running = [&] {
            return process ? WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT
                           : ProcessIdListed(id);
        };
        while (running() && !timedOut())
            WaitPumping(kPollMs, 0);
    } else {
        while (FindProcessId(program, false) != 0 && !timedOut())
            WaitPumping(kPollMs, 0);
    }
}

} // namespace zelkor
