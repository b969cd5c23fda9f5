#include "update/test_mode.h"

namespace zelkor {

bool TestModeValue(const Text& registryValue) {
    return registryValue == "1";
}

bool TestModeCheckDue(uint32_t now, uint32_t lastCheck) {
    return uint32_t(now - lastCheck) > 30000u;
}

} // namespace zelkor
