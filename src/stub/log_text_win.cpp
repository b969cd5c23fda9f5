#include "stub/log_text.h"
#include "util/debug_log.h"

namespace zelkor {

void LogLine(const char* text) {
    DebugLog(text);
}

void LogFlag(const char* text, bool value) {
    DebugLog(Text(text) + (value ? "TRUE" : "FALSE"));
}

void LogPattern(const char* pattern, const Text* const* texts, int count) {
    DebugLog(FillPattern(pattern, texts, count));
}

} // namespace zelkor
