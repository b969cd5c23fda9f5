#include "net/wininet_library.h"

namespace zelkor {

Library& WinINetLibrary() {
    // Never destroyed: the stub ends with ExitProcess, which runs no destructor.
    static Library& library = *new Library();
    return library;
}

} // namespace zelkor
