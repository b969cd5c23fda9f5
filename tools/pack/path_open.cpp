// The package format's file source opens what it reads through OpenPath.
// The stub's own takes program texts (UTF-8 on the NT family); the
// builder's texts are in the ANSI code page on Windows, so it opens them as
// they are. Elsewhere the file source needs no such call.
#include "util/path_calls.h"

#ifdef _WIN32
#include <windows.h>

namespace zelkor {

void* OpenPath(const Text& path, unsigned long access, unsigned long share,
               unsigned long disposition, unsigned long flags, void* security) {
    return CreateFileA(path.c_str(), access, share, static_cast<SECURITY_ATTRIBUTES*>(security),
                       disposition, flags, nullptr);
}

} // namespace zelkor
#endif
