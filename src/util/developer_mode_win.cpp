#include "util/developer_mode.h"

#include <windows.h>

namespace zelkor {
namespace {

// Process-wide: the developer mode is decided once per run.
struct DeveloperMode {
    bool decided = false;
    bool on = false;
};

} // namespace

bool ReadDeveloperMode() {
    char value[8];
    const DWORD length = GetEnvironmentVariableA("DVX", value, sizeof value);
    return length > 0 && length < sizeof value && DeveloperModeValue(Text(value, length));
}

bool IsDeveloperMode() {
    static DeveloperMode mode;
    if (!mode.decided) {
        mode.on = ReadDeveloperMode();
        mode.decided = true;
    }
    return mode.on;
}

} // namespace zelkor
