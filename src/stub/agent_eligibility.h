// The eligibility chain on the agent's own descriptors, with its trace and log
// lines, and the platform's answers (files, the network) bound in.
#pragma once

#include "util/text.h"

namespace zelkor {

bool GetOkToPerformAU(bool infoDownloaded, int& status, Text& reason);
bool IsReAskDue();
bool IsValidForVersion();
bool IsDownloadSizeOK(const Text& baseAddress, const Text& updateFileName,
                      const Text& informFileName);

} // namespace zelkor
