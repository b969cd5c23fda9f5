// The agent's test mode: while the registry says so, every download and
// size check uses the test-mode address instead of the update base address.
#pragma once

#include <cstdint>

#include "update/agent_state.h"
#include "util/text.h"

namespace zelkor {

inline constexpr char kTestModeKey[] = "HKEY_CURRENT_USER\\Software\\Morvelin\\Zelkor\\AutoUpdate";

// Test mode is on exactly for the registry text "1".
bool TestModeValue(const Text& registryValue);
// Whether an unforced test-mode check reads the registry again: more than
// 30000 ms after the last check (unsigned, so the tick count may wrap).
bool TestModeCheckDue(uint32_t now, uint32_t lastCheck);

// Windows layer: refreshes the state's test-mode flag and address from the
// registry when forced or when the last check is due; returns the flag.
bool CheckTestMode(AgentState& state, bool force);

} // namespace zelkor
