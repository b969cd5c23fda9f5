#include "util/system_library.h"

#include "util/platform_folders.h"
#include "util/system_text.h"
#include "util/win_handles.h"

namespace zelkor {

const char kKernel32Name[] = "kernel32.dll";
const char kAdvapi32Name[] = "advapi32.dll";

HMODULE LoadRichEdit() {
    return LoadSystemLibrary(UsesWideCalls() ? "RICHED20.DLL" : "RICHED32.DLL");
}

const char* RichEditClass() {
    return UsesWideCalls() ? "RichEdit20W" : "RICHEDIT";
}

void RestrictLibrarySearch() {
    using DefaultDirectoriesCall = BOOL(WINAPI*)(DWORD);
    using DllDirectoryCall = BOOL(WINAPI*)(LPCSTR);
    // Looked up by name: older systems have neither call, or only the second.
    const HMODULE kernel = GetModuleHandleA(kKernel32Name);
    const auto defaultDirectories = reinterpret_cast<DefaultDirectoriesCall>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (defaultDirectories && defaultDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    const auto dllDirectory = reinterpret_cast<DllDirectoryCall>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
    if (dllDirectory) dllDirectory("");
}

HMODULE LoadSystemLibrary(const char* fileName) {
    const Text folder = SystemDir(true);
    // Without the system folder a bare name would search again.
    if (folder.empty()) return nullptr;
    return LoadLibraryA((folder + fileName).c_str());
}

void* GetProcFromLibrary(const char* library, const char* name) {
    Library module(LoadSystemLibrary(library));
    if (!module) return nullptr;
    void* entry = reinterpret_cast<void*>(GetProcAddress(module.Get(), name));
    // The caller keeps the address for the rest of the run: the reference
    // passes to the process and the library is never freed.
    if (entry) module.Release();
    return entry;
}

} // namespace zelkor
