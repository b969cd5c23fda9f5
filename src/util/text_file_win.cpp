#include "util/text_file.h"

#include <windows.h>

#include "util/system_text.h"

namespace zelkor {

Text TextOfFile(const Text& bytes) {
    if (HasUtf8Mark(bytes)) return TextFromCodePage(bytes.substr(3), CP_UTF8);
    return TextFromCodePage(bytes, CP_ACP);
}

} // namespace zelkor
