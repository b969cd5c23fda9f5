/*
 * Forgets the cached WinINet entry points, then releases the library itself.
 */
#include "net/download_control.h"

#include "net/wininet_calls.h"
#include "net/wininet_library.h"

namespace zelkor {

void UnloadWinINet() {
    ForgetWinINetEntries();
    WinINetLibrary().Reset();
}

} // namespace zelkor
