// The agent's downloads: the downloaded update descriptor, the installer
// and an inform page's token file, each checked before anything uses it.
#pragma once

#include "util/text.h"

namespace zelkor {

// What DownloadFileAU fetches: the downloaded update descriptor, the
// installer, or an inform page's token file.
enum class DownloadKind { Info, Update, Inform };

// Where the agent keeps an installer or an inform page: a name of its own
// beside its program. A descriptor names only what to fetch, never a file
// to write, replace, run or delete.
Text AgentDownloadPath(DownloadKind kind);
// True only for a file that this call completed and checked: an installer
// or inform page is left at AgentDownloadPath, whatever stood there before
// is gone.
bool DownloadFileAU(const Text& baseAddress, const Text& fileName, DownloadKind kind,
                    Text& errorText);

} // namespace zelkor
