// Sample application that the update agent shuts down and restarts. It has
// a main window ("ZelkorSampleApp", visible and titled), a hidden window
// made before it and a tool window that the main window owns, so the main
// window scoring has something to choose between. It ends on WM_CLOSE, on
// the quit message and on the end of the session, as a real program would.
//
//   sample_app [/record=FILE] [/refuse]
//
// /record= appends "key=value" lines: ready=<pid> when the windows exist,
// close=<wParam>,<lParam> for each WM_CLOSE, quit=<wParam> when the loop
// ends on the quit message, endsession=<wParam>, exit=<code>.
// /refuse keeps it running on WM_CLOSE and refuses the end of the session:
// only the quit message or a termination end it.
#include <windows.h>

#include <string>

#include "testkit_switches.h"

namespace {

std::string recordPath;
bool refuse = false;
HWND mainWindow = nullptr;

void Record(const std::string& line) {
    if (recordPath.empty()) return;
    HANDLE file = CreateFileA(recordPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    const std::string text = line + "\r\n";
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        Record("close=" + std::to_string(wParam) + "," + std::to_string(lParam));
        if (refuse) return 0;
        DestroyWindow(window);
        return 0;
    case WM_QUERYENDSESSION:
        Record("queryendsession");
        return refuse ? FALSE : TRUE;
    case WM_ENDSESSION:
        Record("endsession=" + std::to_string(wParam));
        if (wParam && !refuse) DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND Make(const char* className, WNDPROC proc, DWORD exStyle, const char* title, DWORD style, int x,
          HWND owner) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    return CreateWindowExA(exStyle, className, title, style, x, 40, 260, 160, owner, nullptr,
                           windowClass.hInstance, nullptr);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const std::string commandLine = GetCommandLineA();
    recordPath = SwitchValue(commandLine, "/record=");
    refuse = commandLine.find("/refuse") != std::string::npos;

    // Made first, so that enumeration order alone would not pick the main
    // window.
    Make("ZelkorSampleHidden", DefWindowProcA, 0, "Sample hidden window", WS_OVERLAPPEDWINDOW, 20,
         nullptr);
    mainWindow = Make("ZelkorSampleApp", MainProc, 0, "Sample application",
                      WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, nullptr);
    Make("ZelkorSampleTool", DefWindowProcA, WS_EX_TOOLWINDOW, "Tools",
         WS_POPUP | WS_CAPTION | WS_VISIBLE, 580, mainWindow);
    Record("ready=" + std::to_string(GetCurrentProcessId()));

    MSG message;
    BOOL got;
    while ((got = GetMessageA(&message, nullptr, 0, 0)) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (got == 0)
        Record("quit=" + std::to_string(message.wParam) + "," + std::to_string(message.lParam));
    Record("exit=" + std::to_string(int(message.wParam)));
    return int(message.wParam);
}
