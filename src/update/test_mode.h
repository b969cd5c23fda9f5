#pragma once

namespace zelkor {

constexpr const char* kTestModeKey = "HKEY_CURRENT_USER\\Software\\Morvelin\\Zelkor\\AutoUpdate";

// Refreshes the agent's test-mode flag and address from the registry when
// forced or when the last check is more than 30 s old; returns the flag.
bool CheckTestMode(bool force);

} // namespace zelkor
