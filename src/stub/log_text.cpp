/*
 * Replaces each '%' in the pattern by the next text in order; any '%' beyond `count` stays
 * literal.
 */
#include "stub/log_text.h"

namespace zelkor {

Text FillPattern(const char* pattern, const Text* const* texts, int count) {
    Text line;
    int next = 0;
    for (const char* p = pattern; *p; ++p) {
        if (*p == '%' && next < count)
            line += *texts[next++];
        else
            line += *p;
    }
    return line;
}

} // namespace zelkor
