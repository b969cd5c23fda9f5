// Waits for a process that a Linux parent did not start (the spanned-media
// copy, started by the installer) and exits with its exit code.
//
//   wait_process PID [TIMEOUT_MS]
//
// Exit code 254 when the process cannot be opened, 253 on time-out.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) return 252;
    const DWORD pid = DWORD(strtoul(argv[1], nullptr, 10));
    const DWORD timeout = argc > 2 ? DWORD(strtoul(argv[2], nullptr, 10)) : 120000;
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (!process) return 254;
    DWORD code = 253;
    if (WaitForSingleObject(process, timeout) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return int(code);
}
