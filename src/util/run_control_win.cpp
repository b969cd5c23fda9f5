/*
 * Holds the run's shared state in globals: the abort flag set and read by the stub window and the
 * download, and the monitor window with its message.
 */
#include "util/run_control.h"

#include <windows.h>

namespace zelkor {
namespace {

// Process-wide, shared by the download and the stub window.
bool downloadAbort = false;
HWND monitorWindow = nullptr;
UINT monitorMessage = 0;

} // namespace

void SetDownloadAbort(bool abort) {
    downloadAbort = abort;
}

bool DownloadAbortRequested() {
    return downloadAbort;
}

void RegisterMonitor(HWND window, unsigned message) {
    monitorWindow = window;
    monitorMessage = message;
}

void NotifyMonitor(unsigned code, intptr_t value) {
    // Nothing is posted until registration has supplied both a window and a nonzero message. The
    // message is posted, so the caller does not wait for the monitor.
    if (monitorWindow && monitorMessage)
        PostMessageA(monitorWindow, monitorMessage, WPARAM(code), LPARAM(value));
}

} // namespace zelkor
