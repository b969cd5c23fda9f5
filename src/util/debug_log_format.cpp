/*
 * Builds the debug log's line and file name from plain texts, with no platform calls.
 */
#include "util/debug_log.h"

namespace zelkor {

Text DebugLogLine(unsigned long processId, const Text& prefix, const Text& text) {
    Text line = UIntToText(processId);
    line += prefix;
    line += text;
    return line;
}

// Only the file name is examined, so dots in folder names are ignored: "C:\App\setup.exe" gives
// "C:\App\X_setup.log", and "X_tool" gives "X_tool.log".
Text DebugLogFileNameFor(const Text& programPath) {
    const size_t slash = programPath.find_last_of("\\/");
    const Text folder = slash == Text::npos ? Text() : programPath.substr(0, slash + 1);
    Text name = slash == Text::npos ? programPath : programPath.substr(slash + 1);
    if (name.find("X_") != 0) name.insert(0, "X_");
    const size_t dot = name.find_last_of(".");
    if (dot != Text::npos) name.erase(dot);
    return FillText("%%.log", folder, name);
}

} // namespace zelkor
