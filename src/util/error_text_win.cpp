#include "util/error_text.h"

#include <windows.h>

namespace zelkor {

Text LastErrorText() {
    const DWORD code = GetLastError();
    return ErrorTextFor(code, (code & 0x80000000u) ? Text() : SystemMessage(code));
}

Text SystemMessage(uint32_t code) {
    char buffer[1024];
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, buffer, sizeof buffer, nullptr);
    return Text(buffer, length < sizeof buffer ? length : 0);
}

} // namespace zelkor
