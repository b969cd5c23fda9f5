// Sample setup engine for tests and the demo. It does what a real engine
// does at the edges the stub sees: it reads "/TH_ID=", deletes the
// completion atom (a run that completed), may keep a dialog of the engine
// dialog class open after it has ended, and exits with a chosen code.
// demo/engine/ is the same contract in a few lines of C, without the test
// settings.
//
// Environment (all optional):
//   ZELKOR_ENGINE_RECORD    file to append "key=value" lines to: the command
//                           line, the show state, its path, the folder it
//                           runs from, each also as read through the wide
//                           calls (key_w, in UTF-8), the system's ANSI code
//                           page
//   ZELKOR_ENGINE_EXIT      exit code (default 0)
//   ZELKOR_ENGINE_COMPLETE  "0": leave the completion atom (the run did not
//                           complete); otherwise it is deleted
//   ZELKOR_ENGINE_DELAY_MS  wait this long before installing
//   ZELKOR_ENGINE_SLEEP_MS  stay alive this long before ending
//   ZELKOR_ENGINE_LIST      "1": record every file beside it, however deep
//   ZELKOR_ENGINE_DIALOG_MS keep a ".SDialog_Class_Name.<tag>" window open
//                           this long after the engine process has ended
// Switch of its own: /InstallTo="folder" copies every file beside the
// engine (but itself) into that folder, keeping subfolders.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "testkit_switches.h"

namespace {

std::string Env(const char* name) {
    char value[1024];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

void AppendRecord(const std::string& line) {
    const std::string path = Env("ZELKOR_ENGINE_RECORD");
    if (path.empty()) return;
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    const std::string text = line + "\r\n";
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string Utf8(const wchar_t* text) {
    char buffer[4096];
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
    return length > 0 ? std::string(buffer, size_t(length - 1)) : std::string();
}

std::string Folder(const std::string& path) {
    return path.substr(0, path.rfind('\\'));
}

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    wide.resize(size_t(
        MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), &wide[0], int(wide.size()))));
    return wide;
}

std::string Ansi(const std::wstring& wide) {
    std::string text(wide.size() * 2, '\0');
    text.resize(size_t(WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), &text[0],
                                           int(text.size()), nullptr, nullptr)));
    return text;
}

// Wide, so that names in any script are copied as they are.
void CopyTree(const std::wstring& from, const std::wstring& to, const std::wstring& skip) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring source = from + L"\\" + name, target = to + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CopyTree(source, target, skip);
        } else if (lstrcmpiW(source.c_str(), skip.c_str()) != 0) {
            CopyFileW(source.c_str(), target.c_str(), FALSE);
            AppendRecord("installed=" + Ansi(target));
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Every file below `folder` (wide, in its "\\?\" form: paths may be
// longer than MAX_PATH), as "file=<relative path>:<size>".
void ListTree(const std::wstring& folder, const std::wstring& relative) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = relative.empty() ? name : relative + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ListTree(folder + L"\\" + name, path);
        else
            AppendRecord("file=" + Utf8(path.c_str()) + ":" + std::to_string(found.nFileSizeLow));
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// The dialog that outlives the engine: a second process of this program.
int RunDialog(const std::string& tag, DWORD milliseconds) {
    const std::string className = ".SDialog_Class_Name." + tag;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className.c_str();
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, className.c_str(), "Setup finished", WS_OVERLAPPEDWINDOW, 0, 0,
                                  300, 120, nullptr, nullptr, windowClass.hInstance, nullptr);
    AppendRecord("dialog=open");
    const DWORD end = GetTickCount() + milliseconds;
    while (GetTickCount() < end) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        Sleep(20);
    }
    AppendRecord("dialog=closed");
    DestroyWindow(window);
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string commandLine = GetCommandLineA();
    char modulePath[MAX_PATH];
    GetModuleFileNameA(nullptr, modulePath, sizeof modulePath);

    const std::string dialogTag = SwitchValue(commandLine, "/ZelkorDialogOnly=");
    if (!dialogTag.empty())
        return RunDialog(dialogTag, DWORD(std::atoi(SwitchValue(commandLine, "/For=").c_str())));

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    GetStartupInfoA(&startup);
    char currentFolder[MAX_PATH];
    GetCurrentDirectoryA(sizeof currentFolder, currentFolder);
    AppendRecord("commandline=" + commandLine);
    AppendRecord("show=" + std::to_string((startup.dwFlags & STARTF_USESHOWWINDOW)
                                              ? int(startup.wShowWindow)
                                              : -1));
    AppendRecord("module=" + std::string(modulePath));
    // The same as a program that reads wide texts sees them, in UTF-8: an
    // engine that reads only ANSI gets the forms above.
    wchar_t wideFolder[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, wideFolder);
    wchar_t wideModule[MAX_PATH];
    GetModuleFileNameW(nullptr, wideModule, MAX_PATH);
    AppendRecord("commandline_w=" + Utf8(GetCommandLineW()));
    AppendRecord("module_w=" + Utf8(wideModule));
    AppendRecord("folder=" + std::string(currentFolder));
    AppendRecord("folder_w=" + Utf8(wideFolder));
    // Whether the installer it was handed is there under that name.
    const std::string origin = SwitchValue(commandLine, "/OriginExe=");
    if (!origin.empty())
        AppendRecord(std::string("origin_found=") +
                     (GetFileAttributesA(origin.c_str()) != INVALID_FILE_ATTRIBUTES ? "1" : "0"));
    AppendRecord("acp=" + std::to_string(GetACP()));

    if (Env("ZELKOR_ENGINE_LIST") == "1") {
        const std::wstring module = wideModule;
        ListTree(L"\\\\?\\" + module.substr(0, module.rfind(L'\\')), L"");
    }
    const std::string delayMs = Env("ZELKOR_ENGINE_DELAY_MS");
    if (!delayMs.empty()) Sleep(DWORD(std::atoi(delayMs.c_str())));
    const std::string installTo = SwitchValue(commandLine, "/InstallTo=");
    // Its files lie beside the path it was started by, as an engine that
    // reads only ANSI texts finds them: Wine names the running program by
    // its long path even when it was started by its short one.
    const std::string self = commandLine[0] == '"'
                                 ? commandLine.substr(1, commandLine.find('"', 1) - 1)
                                 : commandLine.substr(0, commandLine.find(' '));
    if (!installTo.empty()) CopyTree(Wide(Folder(self)), Wide(installTo), Wide(self));

    const std::string tag = SwitchValue(commandLine, "/TH_ID=");
    if (Env("ZELKOR_ENGINE_COMPLETE") != "0" && !tag.empty()) {
        const ATOM atom = GlobalFindAtomA(("AutoUpdateAtomTokenByZelkor" + tag).c_str());
        AppendRecord(atom ? "atom=deleted" : "atom=missing");
        if (atom) GlobalDeleteAtom(atom);
    }
    const std::string dialogMs = Env("ZELKOR_ENGINE_DIALOG_MS");
    if (!dialogMs.empty() && !tag.empty()) {
        std::string child =
            "\"" + std::string(modulePath) + "\" /ZelkorDialogOnly=" + tag + " /For=" + dialogMs;
        STARTUPINFOA childStartup{};
        childStartup.cb = sizeof childStartup;
        PROCESS_INFORMATION process{};
        if (CreateProcessA(nullptr, &child[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &childStartup, &process)) {
            // The dialog must exist before this process ends; a new process
            // can take seconds to start on a busy machine.
            const std::string className = ".SDialog_Class_Name." + tag;
            const DWORD started = GetTickCount();
            for (int i = 0; i < 3000 && !FindWindowA(className.c_str(), nullptr); ++i)
                Sleep(20);
            // How long a dialog of a new process takes to show: the stub's
            // grace after a shown engine is set from it.
            AppendRecord("dialog_start_ms=" + std::to_string(GetTickCount() - started));
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    const std::string sleepMs = Env("ZELKOR_ENGINE_SLEEP_MS");
    if (!sleepMs.empty()) Sleep(DWORD(std::atoi(sleepMs.c_str())));

    const int exitCode = std::atoi(Env("ZELKOR_ENGINE_EXIT").c_str());
    AppendRecord("exit=" + std::to_string(exitCode));
    return exitCode;
}
