/*
 * Decodes a stored text as UTF-8 (65001) or the ANSI code page (0).
 */
#include "package/package_text.h"

#include "util/system_text.h"

namespace zelkor {

Text ProgramTextOfPackage(const Text& stored, bool utf8) {
    return TextFromCodePage(stored, utf8 ? 65001 : 0);
}

} // namespace zelkor
