// Texts and debug-log lines from a pattern in which each '%' takes the next
// text: one call per site instead of a chain of temporary texts. And the
// start of the stub's trace lines.
#pragma once

#include "util/text.h"

namespace zelkor {

class TraceStream;

// A '%' with no text left stays as it is.
Text FillPattern(const char* pattern, const Text* const* texts, int count);

template <typename... Texts> Text FillText(const char* pattern, const Texts&... texts) {
    const Text* const list[] = {&texts...};
    return FillPattern(pattern, list, int(sizeof...(texts)));
}

// Windows layer: DebugLog of a fixed text, or of a filled pattern.
void LogLine(const char* text);
void LogPattern(const char* pattern, const Text* const* texts, int count);
// The text followed by "TRUE" or "FALSE".
void LogFlag(const char* text, bool value);
// The trace with the process id written: how the stub's trace lines start.
TraceStream& ProcessTrace();

template <typename... Texts> void LogLine(const char* pattern, const Texts&... texts) {
    const Text* const list[] = {&texts...};
    LogPattern(pattern, list, int(sizeof...(texts)));
}

} // namespace zelkor
