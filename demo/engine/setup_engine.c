/* A minimal setup engine for Zelkor installers: what the README's section
 * "Writing a setup engine" asks of one, and nothing more.
 *
 * Packed as the run entry, with the target folder in the run-entry tail:
 *
 *   zelkor-pack build --out MySetup.exe --add app \
 *       --add setup_engine.exe=setup.exe --run 'setup.exe /D=C:\Program Files\My App'
 *
 * the stub starts it from its setup folder as
 *
 *   C:\...\SETUP_n\setup.exe [the installer's own switches] /D=C:\Program Files\My App
 *       /TH_ID=_<thread> /OriginExe="<the installer>"
 *
 * It copies every file beside itself (but itself) into the /D= folder and
 * writes install.log there; when every file arrived it deletes the completion
 * atom "AutoUpdateAtomTokenByZelkor_<thread>"; unless the run is hidden or
 * "/quiet" it shows its last window, of class ".SDialog_Class_Name._<thread>",
 * for a few seconds; it exits with 0, or 1603 when a file could not be copied.
 */
#include <windows.h>

#define EXIT_FAILED 1603
#define FINISH_WINDOW_MS 3000
#define TEXT_SIZE 4096
#define LOWER(c) ((c) >= 'A' && (c) <= 'Z' ? (c) + 32 : (c))

/* Switch names are matched without regard to case, and only where a switch
 * starts (at the start or after a blank), as the stub writes them. */
static const char* FindSwitch(const char* line, const char* name) {
    const char* at;
    for (at = line; *at; ++at) {
        const char* a = at;
        const char* n = name;
        if (at != line && at[-1] != ' ' && at[-1] != '\t') continue;
        while (*n && *a && LOWER(*a) == LOWER(*n)) {
            ++a;
            ++n;
        }
        if (!*n) return a;
    }
    return NULL;
}

/* The value of switch `name` (with its "="): in quotes, up to the closing
 * quote; otherwise up to the next switch (" /") or the end, blanks trimmed.
 * So an unquoted folder with blanks ends where the stub's own switches
 * begin, rather than taking the rest of the line with it. */
static BOOL SwitchValue(const char* line, const char* name, char* value, int size) {
    const char* from = FindSwitch(line, name);
    const char* to;
    int length;
    if (!from) return FALSE;
    if (*from == '"') {
        to = ++from;
        while (*to && *to != '"')
            ++to;
    } else {
        to = from;
        while (*to && !((*to == ' ' || *to == '\t') && to[1] == '/'))
            ++to;
        while (to > from && (to[-1] == ' ' || to[-1] == '\t'))
            --to;
    }
    length = (int)(to - from);
    if (length >= size) return FALSE;
    lstrcpynA(value, from, length + 1);
    return TRUE;
}

static BOOL Join(char* out, const char* folder, const char* name) {
    if (lstrlenA(folder) + 1 + lstrlenA(name) >= TEXT_SIZE) return FALSE;
    lstrcpyA(out, folder);
    lstrcatA(out, "\\");
    lstrcatA(out, name);
    return TRUE;
}

static void AppendLine(HANDLE log, const char* key, const char* value) {
    DWORD written;
    WriteFile(log, key, (DWORD)lstrlenA(key), &written, NULL);
    WriteFile(log, value, (DWORD)lstrlenA(value), &written, NULL);
    WriteFile(log, "\r\n", 2, &written, NULL);
}

/* Creates `folder` with every missing parent. */
static BOOL MakeFolder(const char* folder) {
    char partial[TEXT_SIZE];
    int i;
    for (i = 0; folder[i] && i < TEXT_SIZE - 1; ++i) {
        partial[i] = folder[i];
        partial[i + 1] = '\0';
        if (folder[i + 1] == '\\' || folder[i + 1] == '\0') CreateDirectoryA(partial, NULL);
    }
    return GetFileAttributesA(folder) != INVALID_FILE_ATTRIBUTES;
}

/* Copies the tree `from` into `to`, but the file `skip`; FALSE when any file
 * did not arrive. */
static BOOL CopyTree(const char* from, const char* to, const char* skip, HANDLE log) {
    char pattern[TEXT_SIZE], source[TEXT_SIZE], target[TEXT_SIZE];
    WIN32_FIND_DATAA found;
    HANDLE find;
    BOOL ok = MakeFolder(to);
    if (!Join(pattern, from, "*")) return FALSE;
    find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return FALSE;
    do {
        if (!lstrcmpA(found.cFileName, ".") || !lstrcmpA(found.cFileName, "..")) continue;
        if (!Join(source, from, found.cFileName) || !Join(target, to, found.cFileName)) {
            ok = FALSE;
        } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = CopyTree(source, target, skip, log) && ok;
        } else if (lstrcmpiA(source, skip) != 0) {
            const BOOL copied = CopyFileA(source, target, FALSE);
            AppendLine(log, copied ? "installed=" : "failed=", target);
            ok = copied && ok;
        }
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return ok;
}

static LRESULT CALLBACK FinishProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER || message == WM_LBUTTONUP) DestroyWindow(window);
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

/* The last window: while one of this class exists, the stub keeps waiting,
 * also after this process has ended. */
static void ShowFinishWindow(const char* tag, const char* folder) {
    char className[64], text[TEXT_SIZE + 64];
    WNDCLASSA windowClass;
    HWND window;
    MSG message;
    if (lstrlenA(tag) > 32) return;
    lstrcpyA(className, ".SDialog_Class_Name.");
    lstrcatA(className, tag);
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.lpfnWndProc = FinishProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = className;
    if (!RegisterClassA(&windowClass)) return;
    lstrcpyA(text, "Installed in ");
    lstrcatA(text, folder);
    window = CreateWindowExA(0, className, "Setup finished", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE,
                             CW_USEDEFAULT, CW_USEDEFAULT, 420, 110, NULL, NULL,
                             windowClass.hInstance, NULL);
    if (!window) return;
    CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE, 12, 20, 390, 40, window, NULL,
                    windowClass.hInstance, NULL);
    SetTimer(window, 1, FINISH_WINDOW_MS, NULL);
    while (GetMessageA(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR arguments, int show) {
    const char* line = GetCommandLineA();
    char self[TEXT_SIZE], here[TEXT_SIZE], target[TEXT_SIZE], tag[64], origin[TEXT_SIZE];
    char logPath[TEXT_SIZE], atomName[96];
    DWORD length;
    char* cut;
    HANDLE log;
    BOOL ok;
    (void)instance;
    (void)previous;
    (void)arguments;

    length = GetModuleFileNameA(NULL, self, TEXT_SIZE);
    if (length == 0 || length >= TEXT_SIZE) return EXIT_FAILED;
    lstrcpyA(here, self);
    cut = here + lstrlenA(here);
    while (cut > here && *cut != '\\')
        --cut;
    *cut = '\0';
    if (!SwitchValue(line, "/D=", target, TEXT_SIZE) || !target[0] ||
        !SwitchValue(line, "/TH_ID=", tag, sizeof tag))
        return EXIT_FAILED;
    if (!SwitchValue(line, "/OriginExe=", origin, TEXT_SIZE)) origin[0] = '\0';

    if (!MakeFolder(target) || !Join(logPath, target, "install.log")) return EXIT_FAILED;
    log = CreateFileA(logPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (log == INVALID_HANDLE_VALUE) return EXIT_FAILED;
    AppendLine(log, "origin=", origin);
    ok = CopyTree(here, target, self, log);
    CloseHandle(log);

    /* Deleting the atom tells the stub, and the update agent, that the run
     * completed; an engine that fails leaves it. */
    if (ok) {
        ATOM atom;
        lstrcpyA(atomName, "AutoUpdateAtomTokenByZelkor");
        lstrcatA(atomName, tag);
        atom = GlobalFindAtomA(atomName);
        if (atom) GlobalDeleteAtom(atom);
    }
    if (ok && show != SW_HIDE && !FindSwitch(line, "/quiet")) ShowFinishWindow(tag, target);
    return ok ? 0 : EXIT_FAILED;
}
