/*
 * Handles window-thread chores: waiting while messages are dispatched, the AutoPlay refusal
 * message, points to pixels, centring in the work area, and window classes, windows and their
 * texts. Both wait loops put a WM_QUIT they take back into the queue, so the caller's own loop
 * still ends. The class, window and text calls hand PickCall both the ANSI and the wide function,
 * with each Text turned into a SystemText. Windows are created with the same module instance the
 * dialog classes are registered under.
 */
#include "util/window_helpers.h"

#include "util/system_text.h"
#include "util/window_arithmetic.h"
#include "util/win_handles.h"

namespace zelkor {

namespace {

// Process-wide: the AutoPlay refusal, once registered, and the screen's
// vertical resolution, read once.
UINT cancelAutoPlayMessage = 0;
// 0 means not read yet; PointsToPixels fills it on first use and keeps it for the run.
int pixelsPerInch = 0;

} // namespace

void PumpMessages(DWORD sleepMs) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The quit belongs to the outer loop, which must still see it.
            PostQuitMessage(int(message.wParam));
            // Without the break the quit just posted would be taken again at once, and the loop
            // would never end.
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // Sleep(0) would still give the processor away.
    if (sleepMs) Sleep(sleepMs);
}

void WaitPumping(DWORD ms, DWORD sliceMs) {
    const DWORD slice = WaitSliceMs(ms, sliceMs);
    // Tick counts wrap: with the tick at 0xFFFFFFF0 and ms 0x20, end is 0x10, and at tick
    // 0xFFFFFFF8 the difference as LONG is negative, so the wait goes on. The do-while pumps at
    // least one slice, even for ms 0.
    const DWORD end = GetTickCount() + ms;
    // The signed difference keeps the wait right across the tick wrap.
    do {
        PumpMessages(slice);
    } while (LONG(GetTickCount() - end) < 0);
}

void WaitPumpingFor(HANDLE object) {
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Held back: a pending quit would wake every wait at once.
                quit = true;
                quitCode = message.wParam;
                // Draining goes on; of several quits only the last code is kept and a single one
                // is posted again.
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // WAIT_OBJECT_0 + 1 means input arrived, so the loop drains the queue and waits again.
        const DWORD woken = MsgWaitForMultipleObjects(1, &object, FALSE, INFINITE, QS_ALLINPUT);
        if (woken != WAIT_OBJECT_0 + 1) break; // signalled, or no wait possible
    }
    if (quit) PostQuitMessage(int(quitCode));
}

bool QuitPending() {
    MSG message;
    // PM_NOREMOVE with the range WM_QUIT..WM_QUIT only looks, leaving every message queued.
    return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
}

void SetCancelAutoPlay(bool on) {
    // Switching off only clears the stored message; the registration itself stays.
    cancelAutoPlayMessage = on ? RegisterWindowMessageA("QueryCancelAutoPlay") : 0;
}

UINT CancelAutoPlayMessage() {
    return cancelAutoPlayMessage;
}

int PointsToPixels(int points) {
    if (pixelsPerInch == 0) {
        WindowDc screen(nullptr);
        pixelsPerInch = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    }
    // MulDiv rounds: 9 points at 96 pixels per inch give 12.
    return MulDiv(points, pixelsPerInch, 72);
}

HICON LoadMainIcon() {
    return LoadIconA(GetModuleHandleA(nullptr), "MainIcon");
}

HFONT CreateFaceFont(int height, int weight, int charset, int pitchAndFamily, const char* face) {
    return CreateFontA(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DWORD(charset),
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DWORD(pitchAndFamily), face);
}

POINT CenterInWorkArea(int width, int height) {
    RECT work{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const Origin origin = CenteredOrigin(work.left, work.top, work.right - work.left,
                                         work.bottom - work.top, width, height);
    return {origin.x, origin.y};
}

Text GetWindowTextOf(HWND window) {
    if (!window) return Text();
    char buffer[1024];
    const int length = GetWindowTextA(window, buffer, sizeof buffer);
    // A failed call or an empty text gives 0, hence an empty Text; longer texts are cut to the
    // buffer.
    return Text(buffer, length > 0 ? size_t(length) : 0);
}

ATOM RegisterDialogClass(const char* className, WNDPROC procedure) {
    WNDCLASSA windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    return RegisterWindowClass(windowClass, className);
}

ATOM RegisterWindowClass(WNDCLASSA& windowClass, const Text& className) {
    // The two structures differ only in the type of their texts.
    const SystemText name(className);
    windowClass.lpszClassName = name;
    return PickCall(RegisterClassA, RegisterClassW)(&windowClass);
}

LRESULT CALLBACK DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return PickCall(DefWindowProcA, DefWindowProcW)(window, message, wParam, lParam);
}

HWND CreateTextWindow(DWORD exStyle, const char* className, const Text& text, DWORD style, int x,
                      int y, int width, int height, HWND parent, HMENU menu, void* param) {
    // The module instance matches the one RegisterDialogClass uses, so classes registered there
    // are found.
    return PickCall(CreateWindowExA,
                    CreateWindowExW)(exStyle, SystemText(className), SystemText(text), style, x, y,
                                     width, height, parent, menu, GetModuleHandleA(nullptr), param);
}

HWND FindWindowOfClass(const Text& className) {
    return PickCall(FindWindowA, FindWindowW)(SystemText(className), nullptr);
}

void SetWindowTextOf(HWND window, const Text& text) {
    PickCall(SetWindowTextA, SetWindowTextW)(window, SystemText(text));
}

} // namespace zelkor
