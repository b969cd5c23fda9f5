// The stub's own window: a small progress frame, created hidden, whose
// message loop carries the whole installer run or the whole agent life.
#pragma once

#include <cstdint>

#include "util/run_ui.h"
#include "util/text.h"

struct HWND__;

namespace zelkor {

class TGFileInfo;

constexpr unsigned wm_ShutDown = 1123;
constexpr unsigned wm_LocalMsg = 1124;
constexpr unsigned wm_AgentMsg = 1125;

// What the window reports to whoever runs it; the window itself knows
// nothing of installers or agents.
struct StubWindowHandlers {
    void* context = nullptr;
    // Each timer tick; the first one starts the run.
    void (*tick)(void* context) = nullptr;
    // The first tick comes at once rather than after a period.
    bool tickAtOnce = false;
    // The window is being destroyed (closed by the user or the system).
    void (*destroyed)(void* context) = nullptr;
    // "wm_ShutDown" and "wm_AgentMsg"; the result is the message's. Without
    // it both are ignored.
    intptr_t (*agentMessage)(void* context, unsigned message, uintptr_t wParam,
                             intptr_t lParam) = nullptr;
};

// Registers `className`, creates the hidden window titled and laid out from
// the program's descriptor, and runs the message loop until the run is over.
void WinMain(const Text& className, const TGFileInfo& own, const StubWindowHandlers& handlers);

HWND__* MainWindow();

// Stops the window's timer; false when it was stopped already.
bool StopSetupTimer();
// The stub window and the message box as the run's UI; its progress bar
// is the window's.
RunUi& StubWindowUi();
// The same window for a run nobody attends ("/quiet"): each question is
// answered No (or Cancel) and each notice dropped, their texts traced and
// logged instead.
RunUi& UnattendedUi();

} // namespace zelkor
