#include "update/test_mode.h"

#include <windows.h>

#include "util/ini_registry.h"

namespace zelkor {

bool CheckTestMode(AgentState& state, bool force) {
    const uint32_t now = GetTickCount();
    if (force || TestModeCheckDue(now, state.lastTestModeCheck)) {
        state.testMode = TestModeValue(RegReadText(kTestModeKey, "TestMode", "0"));
        state.testModeAddress = RegReadText(kTestModeKey, "TestModeURL", "");
    }
    state.lastTestModeCheck = now;
    return state.testMode;
}

} // namespace zelkor
