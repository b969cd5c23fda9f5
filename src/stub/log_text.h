// Debug-log lines from a pattern (FillPattern), and the start of the stub's
// trace lines.
#pragma once

#include "util/text.h"

namespace zelkor {

// Windows layer: DebugLog of a fixed text, or of a filled pattern.
void LogLine(const char* text);
void LogPattern(const char* pattern, const Text* const* texts, int count);
// The text followed by "TRUE" or "FALSE".
void LogFlag(const char* text, bool value);

template <typename... Texts> void LogLine(const char* pattern, const Texts&... texts) {
    const Text* const list[] = {&texts...};
    LogPattern(pattern, list, int(sizeof...(texts)));
}

} // namespace zelkor
