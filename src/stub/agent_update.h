// The agent's update: ask, download and check the installer, shut the
// program down, run the installer, tell, restart; then the hand-over to the
// new agent.
#pragma once

namespace zelkor {

// `setupFolderBusy`: the update ended before anything was shut down or run
// because another run holds the setup folder; it is to be offered again.
bool PerformAutoUpdate(bool& setupFolderBusy);
void ReStartAutoUpdateExe();
// At the resident agent's start: an update that a kill, a crash or a power
// loss cut short left its record. Its partial or whole installer and its
// setup folder go; the record stays until the update, offered again at
// the next probe (due at once), ends.
void RecoverCutUpdate();

} // namespace zelkor
