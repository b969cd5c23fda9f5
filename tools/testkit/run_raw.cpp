// Starts a program with exactly the command line in ZELKOR_RAW_COMMAND_LINE
// (a Linux parent cannot hand quotes through Wine's argument handling
// unchanged), waits for it and exits with its exit code.
//
// Wine hands a Linux parent only the low 8 bits of an exit code, so the whole
// 32-bit code is also written, in decimal, to the file ZELKOR_RAW_EXIT_FILE
// names (when set). A program that could not be started writes "start-failed".
//
// ZELKOR_RAW_TMP, when set, becomes the program's TMP and TEMP (Wine ignores
// the Unix ones); ZELKOR_RAW_DESKTOP names the desktop it starts on (a child
// otherwise shares ours, whatever Wine's per-program settings say).
//
// The program runs in a job that is killed when this runner is: a test that
// gives up kills the runner, and no window of the program may outlive it.
#include <windows.h>

#include <string>

namespace {

std::string Variable(const char* name) {
    char buffer[32768];
    const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof buffer);
    if (length == 0 || length >= sizeof buffer) return std::string();
    return std::string(buffer, length);
}

// Read wide: a command line or folder in any script reaches the program
// unchanged, whatever the system's code page.
std::wstring WideVariable(const wchar_t* name) {
    static wchar_t buffer[32768];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
    if (length == 0 || length >= 32768) return std::wstring();
    return std::wstring(buffer, length);
}

void WriteExitFile(const std::string& path, const std::string& text) {
    if (path.empty()) return;
    // Written beside and renamed into place: a reader never sees half of it.
    const std::string partial = path + ".part";
    HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

std::string Decimal(DWORD value) {
    char digits[16];
    int at = sizeof digits;
    digits[--at] = '\0';
    do {
        digits[--at] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return std::string(digits + at);
}

void SetKillOnClose(HANDLE job, bool kill) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = kill ? JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE : 0;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    std::wstring commandLine = WideVariable(L"ZELKOR_RAW_COMMAND_LINE");
    const std::string exitFile = Variable("ZELKOR_RAW_EXIT_FILE");
    if (commandLine.empty()) return 2;
    const std::wstring temp = WideVariable(L"ZELKOR_RAW_TMP");
    if (!temp.empty()) {
        SetEnvironmentVariableW(L"TMP", temp.c_str());
        SetEnvironmentVariableW(L"TEMP", temp.c_str());
    }
    std::wstring desktop = WideVariable(L"ZELKOR_RAW_DESKTOP");
    // The runner's own settings must not reach the program.
    for (const char* name : {"ZELKOR_RAW_COMMAND_LINE", "ZELKOR_RAW_EXIT_FILE", "ZELKOR_RAW_TMP",
                             "ZELKOR_RAW_DESKTOP"})
        SetEnvironmentVariableA(name, nullptr);

    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (job) SetKillOnClose(job, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!desktop.empty()) startup.lpDesktop = &desktop[0];
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &process)) {
        WriteExitFile(exitFile, "start-failed");
        return 3;
    }
    if (job) AssignProcessToJobObject(job, process.hProcess);
    ResumeThread(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // What the program left running on purpose (a copy that removes the
    // installer, say) must go on after a normal end.
    if (job) {
        SetKillOnClose(job, false);
        CloseHandle(job);
    }
    WriteExitFile(exitFile, Decimal(exitCode));
    return int(exitCode);
}
