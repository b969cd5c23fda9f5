/*
 * Strips a UTF-8 mark, else reads the bytes as ANSI, then converts.
 */
#include "util/text_file.h"

#include <windows.h>

#include "util/system_text.h"

namespace zelkor {

Text TextOfFile(const Text& bytes) {
    const bool utf8 = HasUtf8Mark(bytes);
    return TextFromCodePage(bytes.substr(utf8 ? 3 : 0), utf8 ? CP_UTF8 : CP_ACP);
}

} // namespace zelkor
