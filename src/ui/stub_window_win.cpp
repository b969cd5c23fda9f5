#include "ui/stub_window.h"

#include <windows.h>

#include <commctrl.h>

#include "package/file_info.h"
#include "ui/bar_steps.h"
#include "ui/message_box.h"
#include "util/debug_log.h"
#include "util/monitor_codes.h"
#include "util/process_info.h"
#include "util/run_control.h"
#include "util/run_ui.h"
#include "util/switches.h"
#include "util/trace.h"
#include "util/win_handles.h"
#include "util/window_helpers.h"

namespace zelkor {
namespace {

constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriod = 1000;
// A visible bar repaints at once whenever it moves (Wine's does, while the
// caller waits): a step per 10 KiB of a download cost more than its reads.
// The bars show the steps taken at most every kBarIntervalMs, and a timer
// of their own shows the last ones.
constexpr UINT_PTR kBarTimerId = 2;
constexpr DWORD kBarIntervalMs = 50;
constexpr int kWindowWidth = 492;
constexpr int kWindowHeight = 110;
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE;
constexpr int kIconX = 18;
constexpr int kIconY = 20;
constexpr int kActivitySteps = 5;

// Process-wide handles and flags of the stub window.
struct StubWindowState {
    HWND main = nullptr;
    HWND label = nullptr;
    HWND progress = nullptr;
    HWND activity = nullptr;
    bool quit = false;
    int activityCounter = 0;
    // Steps not yet shown by the bars: taken while the window was hidden (a
    // hidden window's bars cost the extraction a repaint request per file),
    // or within kBarIntervalMs of the last ones shown.
    int pendingSteps = 0;
    DWORD shownAt = 0;
    bool barTimer = false;
    BarSteps bar;
    GdiObject labelFont;
    // The caption's character set, for the layout of the children.
    int charset = 0;
    StubWindowHandlers handlers;
};

StubWindowState& State() {
    // Never destroyed: the stub ends with ExitProcess, which runs no destructor.
    static StubWindowState& state = *new StubWindowState();
    return state;
}

bool IsRightToLeftCharset(int charset) {
    return charset == 177 || charset == 178;
}

void SetLabelFont(HWND label, HFONT font) {
    StubWindowState& state = State();
    SendMessageA(label, WM_SETFONT, WPARAM(font), TRUE);
    state.labelFont.Reset(font); // the old font is released once replaced
}

// Sets the label's reading order, alignment, font and text.
void SetStubCaption(HWND label, const Text& text, const Text& fontName, int fontSize, int charset) {
    const bool rightToLeft = IsRightToLeftCharset(charset);
    SetWindowLongPtrA(label, GWL_EXSTYLE, rightToLeft ? WS_EX_RTLREADING : 0);
    SetWindowLongPtrA(label, GWL_STYLE, rightToLeft ? kLabelStyle | SS_RIGHT : kLabelStyle);
    SetLabelFont(label,
                 CreateFaceFont(-PointsToPixels(fontSize), 0, BYTE(charset), 0, fontName.c_str()));
    SetWindowTextOf(label, text);
}

void CreateChildren(HWND window) {
    StubWindowState& state = State();
    const bool rightToLeft = IsRightToLeftCharset(state.charset);
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    state.label = CreateTextWindow(0, "Static", Text(), kLabelStyle, rightToLeft ? 122 : 70, 20,
                                   340, 18, window, nullptr, nullptr);
    state.progress = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 70, 38, 392, 13,
                                     window, nullptr, instance, nullptr);
    state.activity = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD, rightToLeft ? 70 : 416, 20,
                                     46, 13, window, nullptr, instance, nullptr);
    SetTimer(window, kTimerId, kTimerPeriod, nullptr);
    SetLabelFont(state.label, CreateFaceFont(-11, 0, 0, 0, kDefaultFontFace));
}

void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    DrawIcon(dc, kIconX, kIconY, LoadMainIcon());
    EndPaint(window, &paint);
}

void DestroyMainWindow() {
    DebugLog(".. DestroyMainWindow() - Start");
    SetDownloadAbort(true);
    const StubWindowHandlers& handlers = State().handlers;
    if (handlers.destroyed) handlers.destroyed(handlers.context);
    PostQuitMessage(0);
    State().quit = true;
    DebugLog(".. DestroyMainWindow() - End");
}

// A first close request only stops a download; the second one closes.
bool CloseMainWindow() {
    DebugLog(".. CloseMainWindow() - Start");
    const bool letClose = DownloadAbortRequested();
    if (!letClose) SetDownloadAbort(true);
    DebugLog(".. CloseMainWindow() - End");
    return letClose;
}

void StopBarTimer() {
    StubWindowState& state = State();
    if (state.barTimer) KillTimer(state.main, kBarTimerId);
    state.barTimer = false;
}

// Brings the bars up to the steps taken, in one move each.
void ShowPendingSteps() {
    StubWindowState& state = State();
    StopBarTimer();
    state.shownAt = GetTickCount();
    if (state.pendingSteps)
        SendMessageA(state.progress, PBM_DELTAPOS, WPARAM(state.pendingSteps), 0);
    state.pendingSteps = 0;
    SendMessageA(state.activity, PBM_SETPOS, WPARAM(state.activityCounter), 0);
}

LRESULT CALLBACK StubWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CancelAutoPlayMessage() && message != 0) return 1;
    switch (message) {
    case WM_CREATE:
        CreateChildren(window);
        break;
    case WM_DESTROY:
    case WM_QUIT:
        DestroyMainWindow();
        break;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam && State().pendingSteps) ShowPendingSteps();
        break;
    case WM_CLOSE:
        if (!CloseMainWindow()) return 0;
        break;
    case WM_TIMER:
        if (wParam == kBarTimerId)
            ShowPendingSteps();
        else if (State().handlers.tick)
            State().handlers.tick(State().handlers.context);
        break;
    case wm_ShutDown:
    case wm_AgentMsg:
        if (!State().handlers.agentMessage) return 0;
        return State().handlers.agentMessage(State().handlers.context, message, wParam, lParam);
    case wm_LocalMsg:
        RegisterMonitor(HWND(wParam), UINT(lParam));
        NotifyMonitor(kMonitorWindow, intptr_t(window));
        NotifyMonitor(kMonitorAgentMessage, wm_AgentMsg);
        break;
    }
    return DefaultWindowProc(window, message, wParam, lParam);
}

// Range and position are set anew: earlier steps no longer count. The bar
// moves one unit per step.
void SetBarRange(int high, int position) {
    StubWindowState& state = State();
    state.pendingSteps = 0;
    StopBarTimer();
    state.bar = ScaleBarSteps(high, position);
    SendMessageA(state.progress, PBM_SETRANGE, 0, MAKELPARAM(0, state.bar.high));
    SendMessageA(state.progress, PBM_SETPOS, WPARAM(state.bar.position), 0);
    SendMessageA(state.progress, PBM_SETSTEP, 1, 0);
    SendMessageA(state.activity, PBM_SETRANGE, 0, MAKELPARAM(0, kActivitySteps));
    SendMessageA(state.activity, PBM_SETPOS, 0, 0);
    SendMessageA(state.activity, PBM_SETSTEP, 1, 0);
}

void StepBars() {
    StubWindowState& state = State();
    if (++state.activityCounter > kActivitySteps) state.activityCounter = 0;
    if (CountBarStep(state.bar)) ++state.pendingSteps;
    // A hidden window's bars catch up when it is shown.
    if (!IsWindowVisible(state.main)) return;
    if (GetTickCount() - state.shownAt >= kBarIntervalMs) {
        ShowPendingSteps();
    } else if (!state.barTimer) {
        state.barTimer = true;
        SetTimer(state.main, kBarTimerId, kBarIntervalMs, nullptr);
    }
}

} // namespace

HWND MainWindow() {
    return State().main;
}

bool StopSetupTimer() {
    return KillTimer(State().main, kTimerId) != FALSE;
}

void WinMain(const Text& className, const TGFileInfo& own, const StubWindowHandlers& handlers) {
    StubWindowState& state = State();
    state.handlers = handlers;
    state.charset = own.GetLangCharset();
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);

    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = StubWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadMainIcon();
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    const POINT at = CenterInWorkArea(kWindowWidth, kWindowHeight);
    const Text title = own.GetLangText("s0", "Zelkor Installation Suite");
    if (RegisterWindowClass(windowClass, className))
        state.main = CreateTextWindow(0, className.c_str(), title, kWindowStyle, at.x, at.y,
                                      kWindowWidth, kWindowHeight, nullptr, nullptr, nullptr);
    SetMsgBoxFont(own.GetLangFontName(), own.GetLangFontSize(), own.GetLangCharset());
    if (state.main) {
        ShowWindow(state.main, SW_HIDE);
        if (handlers.tickAtOnce) PostMessageA(state.main, WM_TIMER, kTimerId, 0);
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
            if (state.quit) break;
        }
    }
    KillTimer(state.main, kTimerId);
    SetDownloadAbort(true);
}

namespace {

class StubWindowRunUi final : public RunUi {
  public:
    explicit constexpr StubWindowRunUi(bool unattended) : unattended_(unattended) {}

    void Caption(const Text& text, const Text& fontName, int fontSize, int charset) override {
        SetStubCaption(State().label, text, fontName, fontSize, charset);
    }
    void ShowWindow(bool visible) override {
        ::ShowWindow(MainWindow(), visible ? SW_SHOW : SW_HIDE);
        // Painted now, children too: whatever follows may keep the thread
        // busy before the next pump.
        if (visible)
            RedrawWindow(MainWindow(), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    void ShowActivityBar() override { ::ShowWindow(State().activity, SW_SHOW); }
    void SetRange(int high, int position, const Text&) override { SetBarRange(high, position); }
    void Step(const Text&) override { StepBars(); }
    bool AskYesNo(const Text& text, const Text& title, int charset, const Text& buttons) override {
        return !Unanswered("Unattended, No: %: %", title, text) &&
               Answered(zelkor::AskYesNo(kOwnerWithHeading, text, title, charset, buttons),
                        "Asked, Yes: %: %", "Asked, No: %: %", title, text);
    }
    bool AskOkCancel(const Text& text, const Text& title, int charset,
                     const Text& buttons) override {
        return !Unanswered("Unattended, Cancel: %: %", title, text) &&
               Answered(zelkor::AskOkCancel(kOwnerWithHeading, text, title, charset, buttons),
                        "Asked, OK: %: %", "Asked, Cancel: %: %", title, text);
    }
    void TellError(const Text& text, const Text& title, int charset, const Text& buttons) override {
        if (Unanswered("Unattended: %: %", title, text)) return;
        ProcessTrace() << ' ' << FillText("Told: %: %", title, text) << EndLine;
        ShowErrorBox(kOwnerWithHeading, text, title, charset, buttons);
    }
    bool Unattended() override { return unattended_; }

  private:
    // What the person answered goes to the trace, and so to the run's log.
    static bool Answered(bool answer, const char* yes, const char* no, const Text& title,
                         const Text& text) {
        ProcessTrace() << ' ' << FillText(answer ? yes : no, title, text) << EndLine;
        return answer;
    }
    // Nobody would see a box: its text goes to the trace, and so to the
    // run's log and the agent's.
    bool Unanswered(const char* pattern, const Text& title, const Text& text) {
        if (!unattended_) return false;
        ProcessTrace() << ' ' << FillText(pattern, title, text) << EndLine;
        return true;
    }

    const bool unattended_;
};

} // namespace

RunUi& StubWindowUi() {
    static StubWindowRunUi ui(false);
    return ui;
}

RunUi& UnattendedUi() {
    static StubWindowRunUi ui(true);
    return ui;
}

} // namespace zelkor
