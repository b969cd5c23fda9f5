// The resident agent's cycle, orchestrated: the tick and the probe, the
// download of the agent's files, the update, the hand-over to the new
// agent, the inform page, and the agent's window messages. The decisions
// are the update/ leaves'; these put them together with net/, setup/ and ui/.
#pragma once

#include <cstdint>

#include "util/text.h"

namespace zelkor {

// What DownloadFileAU fetches: the downloaded update descriptor, the
// installer, or an inform page's token file.
enum class DownloadKind { Info = 1, Update = 2, Inform = 3 };

// The stub window's tick in an agent run.
void AutoUpdateTimerTick();
void ConfirmProbe(int& status);
void PerformShot();
bool JustDownloadInfoFile();

// Where the agent keeps an installer or an inform page:
// a name of its own beside its program. A descriptor names only what to
// fetch, never a file to write, replace, run or delete.
Text AgentDownloadPath(DownloadKind kind);
// True only for a file that this call completed and checked: an installer
// or inform page is left at AgentDownloadPath, whatever stood there before
// is gone.
bool DownloadFileAU(const Text& baseAddress, const Text& fileName, DownloadKind kind,
                    Text& errorText);
// `setupFolderBusy`: the update ended before anything was shut down or run
// because another run holds the setup folder; it is to be offered again.
bool PerformAutoUpdate(bool& setupFolderBusy);
void ReStartAutoUpdateExe();
bool PerformAutoInform();

// Messages 1123 and 1125 of the resident agent; the message result.
intptr_t AgentWindowMessage(unsigned message, uintptr_t wParam, intptr_t lParam);

// The agent's boxes, with the titles, captions and character set of the
// installed descriptor's "MsgBox" section. `heading`: the title repeated in
// bold at the top.
void AgentErrorBox(const Text& text, bool heading);
void AgentNoticeBox(const Text& text, bool heading);
bool AgentAsk(const Text& text, bool heading);

} // namespace zelkor
