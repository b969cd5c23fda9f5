// A program or library that somebody else put where a careless program
// would look for one of its own (beside the installer, in a folder on the
// way to a path with blanks, in the setup folder). It only records that it
// ran, for the scenarios that prove it never does.
//
// Environment:
//   ZELKOR_PLANTED_RECORD  file to append to: "loaded=<module>" when the
//                          library is loaded, "started=<module>" when the
//                          program runs
//
// Program only: "hold PATH STOP_FILE" opens PATH (shared for reading and
// writing, not for deletion, so it cannot be removed), appends
// "held=PATH", and keeps it open until STOP_FILE exists (at most 300 s).
// "load NAME" loads a library by bare name, as a careless program would:
// the scenarios' proof that a planted library is picked up where it lies.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::string Env(const char* name) {
    char value[1024];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

void Record(const std::string& line) {
    const std::string path = Env("ZELKOR_PLANTED_RECORD");
    if (path.empty()) return;
    HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string ModulePath(HMODULE module) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    return std::string(path, length < sizeof path ? length : 0);
}

} // namespace

#ifdef ZELKOR_PLANTED_LIBRARY

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) Record("loaded=" + ModulePath(module));
    return TRUE;
}

#else

int Hold(const std::string& path, const std::string& stopFile) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    Record("held=" + path);
    for (int i = 0; i < 6000 && GetFileAttributesA(stopFile.c_str()) == INVALID_FILE_ATTRIBUTES;
         ++i)
        Sleep(50);
    CloseHandle(file);
    return 0;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc == 4 && std::string(__argv[1]) == "hold") return Hold(__argv[2], __argv[3]);
    if (__argc == 3 && std::string(__argv[1]) == "load") return LoadLibraryA(__argv[2]) ? 0 : 1;
    Record("started=" + ModulePath(nullptr));
    return 0;
}

#endif
