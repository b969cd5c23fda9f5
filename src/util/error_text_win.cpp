#include "util/error_text.h"

#include <windows.h>

#include "util/system_text.h"

namespace zelkor {

Text LastErrorText() {
    const DWORD code = GetLastError();
    return ErrorTextFor(code, (code & 0x80000000u) ? Text() : SystemMessage(code));
}

Text SystemMessage(uint32_t code) {
    char buffer[1024];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, buffer, sizeof buffer, nullptr);
    // In the system's code page: a Russian or Greek system's texts too.
    return TextFromCodePage(Text(buffer, length < sizeof buffer ? length : 0), 0);
}

} // namespace zelkor
