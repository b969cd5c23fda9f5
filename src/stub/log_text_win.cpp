#include "stub/log_text.h"
#include "util/debug_log.h"
#include "util/numbers.h"

namespace zelkor {

// Texts here come from FillPattern and append only: a text built from a
// bare const char* would bring this file its own copy of that constructor.
void LogLine(const char* text) {
    LogPattern(text, nullptr, 0);
}

void LogFlag(const char* text, bool value) {
    Text line = FillPattern(text, nullptr, 0);
    line += value ? kTrueText : kFalseText;
    DebugLog(line);
}

void LogPattern(const char* pattern, const Text* const* texts, int count) {
    DebugLog(FillPattern(pattern, texts, count));
}

} // namespace zelkor
