/*
 * Reports this process: its executable's path, its command line as given, and the ids of the
 * process and the calling thread.
 */
#include "util/process_info.h"

#include <windows.h>

#include "util/path_calls.h"
#include "util/system_text.h"

namespace zelkor {

Text ProgramPath() {
    return TextFromCall([](const char*, void* buffer, unsigned long room) {
        // A null module names the executable file of the current process.
        return PickCall(GetModuleFileNameA, GetModuleFileNameW)(nullptr, static_cast<char*>(buffer),
                                                                room);
    });
}

Text RawCommandLine() {
    // The wide command line is used where available, so no character is lost to the code page.
    return UsesWideCalls() ? TextFromWide(GetCommandLineW()) : Text(GetCommandLineA());
}

unsigned long CurrentProcessId() {
    return GetCurrentProcessId();
}

unsigned long CurrentThreadId() {
    return GetCurrentThreadId();
}

} // namespace zelkor
