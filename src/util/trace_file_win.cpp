#include "util/trace_file.h"

#include <windows.h>

#include "util/path_calls.h"
#include "util/system_text.h"
#include "util/win_handles.h"

namespace zelkor {
namespace {

// Process-wide, as the trace device is; set once by the entry.
struct TraceFileState {
    Text path;
    Text agentPath;
    bool muted = false;
    // The line so far: the trace hands its text over in pieces.
    Text line;
};

TraceFileState& State() {
    // Never destroyed: the stub ends with ExitProcess, which runs no destructor.
    static TraceFileState& state = *new TraceFileState();
    return state;
}

// The trace is in the program's texts; the file is UTF-8 whatever the
// system's. Where the platform cannot convert (the 95 family), the bytes
// stay as they are.
Text Utf8(const Text& ansi) {
    if (UsesWideCalls()) return ansi;
    const int wide = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
    if (wide <= 0) return ansi;
    Text units(size_t(wide) * sizeof(wchar_t), '\0');
    wchar_t* const buffer = reinterpret_cast<wchar_t*>(&units[0]);
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), buffer, wide);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer, wide, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return ansi;
    Text utf8(size_t(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, buffer, wide, &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}

void WriteLine(const Text& path, const Text& text) {
    // Append only: each write lands at the end, also between the lines of
    // another process (the spanned-media copy, the agent's resident copy)
    // writing to the same file.
    const FileHandle file(OpenPath(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    DWORD written = 0;
    if (file) WriteFile(file.Get(), text.data(), DWORD(text.size()), &written, nullptr);
}

void WriteToFiles(const TraceFileState& state, const Text& line) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const LocalDateTime when{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    const Text text = TraceFileLine(when, now.wMilliseconds, Utf8(line));
    if (!state.path.empty()) WriteLine(state.path, text);
    // "/log=" may name the agent's own log: each line once.
    if (!state.agentPath.empty() && !SameTextTrimmed(state.agentPath, state.path))
        WriteLine(state.agentPath, text);
}

Text AbsoluteOrNone(const Text& path) {
    return path.empty() ? Text() : FullPath(path);
}

} // namespace

void SetTraceFile(const Text& path) {
    State().path = AbsoluteOrNone(path);
}

void SetAgentTraceFile(const Text& path) {
    State().agentPath = AbsoluteOrNone(path);
}

void AppendToTraceFile(const Text& piece) {
    TraceFileState& state = State();
    if (state.path.empty() && state.agentPath.empty()) return;
    for (const char c : piece) {
        if (c == '\n') {
            if (!state.muted) WriteToFiles(state, state.line);
            state.line.clear();
        } else if (c != '\r') {
            state.line += c;
        }
    }
}

void WriteTraceFileLine(const Text& line) {
    WriteToFiles(State(), line);
}

TraceFileMute::TraceFileMute() {
    State().muted = true;
}

TraceFileMute::~TraceFileMute() {
    State().muted = false;
}

} // namespace zelkor
