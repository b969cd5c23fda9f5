#include "util/trace.h"

#include <windows.h>

#include "util/process_info.h"
#include "util/system_text.h"
#include "util/trace_file.h"
#include "util/win_handles.h"

namespace zelkor {
namespace {

// The trace device is process-wide: registered message, channel and lock.
struct TraceDevice {
    TraceDevice() : stream(&SendToDebugViewer) {
        InitializeCriticalSection(&lock);
        message = uint16_t(RegisterWindowMessageA(".Z_DebugMsg."));
    }
    TraceStream stream;
    CRITICAL_SECTION lock;
    uint16_t message = 0;
    uint16_t channel = 1;
};

TraceDevice& Device() {
    static TraceDevice device;
    return device;
}

} // namespace

TraceStream& ProcessTrace() {
    return Trace() << CurrentProcessId();
}

TraceStream& Trace() {
    return Device().stream;
}

void SetTraceChannel(uint16_t channel) {
    Device().channel = channel;
}

void SendToDebugViewer(const Text& text) {
    TraceDevice& device = Device();
    EnterCriticalSection(&device.lock);
    if (HWND viewer = FindWindowA(".ZDebug.", nullptr)) {
        // Atoms hold UTF-16: a viewer that reads them as ANSI gets the
        // system's code page, one that reads them wide every character.
        const SystemText name(text);
        GlobalAtom atom(PickCall(GlobalAddAtomA, GlobalAddAtomW)(name));
        if (atom) SendMessageA(viewer, device.message, device.channel, LPARAM(atom.Get()));
    }
    AppendToTraceFile(text);
    LeaveCriticalSection(&device.lock);
}

void CloseTrace() {
    Device().stream.Flush();
}

} // namespace zelkor
