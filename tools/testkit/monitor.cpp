// Monitor window for tests: registers with a running stub through its
// "wm_LocalMsg" (message 1124: wParam this window, lParam the message
// number the stub is to post with) and records every notification.
//
//   monitor CLASS OUT_FILE STOP_FILE [LIFETIME_MS]
//
// CLASS is the stub window's class (an installer's is its program path).
// OUT_FILE is created empty once the monitor's window exists; then it gets
//   "stub <handle>"    when the stub window was found and asked to register
//   "<code> <value>"   per notification (wParam, lParam; decimal)
// one line each, CR LF. CLASS "-" registers nobody: the monitor writes
//   "window <handle> <message>" for a "/WM_MSG=" switch instead, and takes
// the agent window from notification 50. Lines "<command> <argument>" in
// OUT_FILE + ".send" are sent (SendMessage) to that window as message 1125,
// each answered by "result <command> <argument> <value>"; the file is then
// deleted. The monitor ends when STOP_FILE appears or after
// LIFETIME_MS (default 60000). Exit code: 0; 2 bad command line; 3 or 4 the
// window could not be made.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "util/win_handles.h"

namespace {

constexpr UINT wm_LocalMsg = 1124;
// Any number of ours; the stub posts back with whatever it is given.
constexpr UINT kNotifyMessage = WM_APP + 0x123;
constexpr UINT kPollMs = 50;

std::string stubClass;
std::string outPath;
std::string stopPath;
DWORD endTick = 0;
bool registered = false;
HWND agentWindow = nullptr;
constexpr UINT wm_AgentMsg = 1125;

void AppendLine(const std::string& line) {
    zelkor::FileHandle file(CreateFileA(outPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    const std::string text = line + "\r\n";
    DWORD written = 0;
    WriteFile(file.Get(), text.data(), DWORD(text.size()), &written, nullptr);
}

std::string Decimal(unsigned long long value) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%llu", value);
    return digits;
}

// The commands of OUT_FILE.send, sent one by one.
void SendCommands() {
    const std::string sendPath = outPath + ".send";
    if (!agentWindow || GetFileAttributesA(sendPath.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    std::string text;
    {
        const zelkor::FileHandle file(CreateFileA(sendPath.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                  nullptr, OPEN_EXISTING, 0, nullptr));
        if (!file) return;
        char buffer[4096];
        DWORD read = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &read, nullptr)) return;
        text.assign(buffer, read);
    }
    DeleteFileA(sendPath.c_str());
    const char* at = text.c_str();
    char* end = nullptr;
    for (;;) {
        const long command = std::strtol(at, &end, 10);
        if (end == at) break;
        at = end;
        const long argument = std::strtol(at, &end, 10);
        if (end == at) break;
        at = end;
        const LRESULT value = SendMessageA(agentWindow, wm_AgentMsg, WPARAM(command), argument);
        AppendLine("result " + std::to_string(command) + " " + std::to_string(argument) + " " +
                   std::to_string(long(value)));
    }
}

void Poll(HWND window) {
    SendCommands();
    if (!registered && stubClass != "-") {
        if (HWND stub = FindWindowA(stubClass.c_str(), nullptr)) {
            AppendLine("stub " + Decimal(uintptr_t(stub)));
            registered = PostMessageA(stub, wm_LocalMsg, WPARAM(window), kNotifyMessage) != 0;
        }
    }
    if (GetFileAttributesA(stopPath.c_str()) != INVALID_FILE_ATTRIBUTES ||
        LONG(GetTickCount() - endTick) >= 0)
        DestroyWindow(window);
}

LRESULT CALLBACK MonitorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kNotifyMessage:
        if (wParam == 50) agentWindow = HWND(lParam);
        AppendLine(Decimal(wParam) + " " + Decimal(uintptr_t(lParam)));
        return 0;
    case WM_TIMER:
        Poll(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) return 2;
    stubClass = argv[1];
    outPath = argv[2];
    stopPath = argv[3];
    endTick = GetTickCount() + (argc == 5 ? DWORD(std::strtoul(argv[4], nullptr, 10)) : 60000);

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = MonitorProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ZelkorTestMonitor";
    if (!RegisterClassA(&windowClass)) return 3;
    HWND window =
        CreateWindowExA(0, windowClass.lpszClassName, "Zelkor test monitor", WS_OVERLAPPEDWINDOW, 0,
                        0, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return 4;
    {
        const zelkor::FileHandle created(CreateFileA(outPath.c_str(), GENERIC_WRITE,
                                                     FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    }
    if (stubClass == "-")
        AppendLine("window " + Decimal(uintptr_t(window)) + " " + Decimal(kNotifyMessage));
    SetTimer(window, 1, kPollMs, nullptr);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
