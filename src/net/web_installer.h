// The web installer: finds or downloads the full installer, checks that it
// carries the same web token, and runs it like any installer.
#pragma once

#include "util/path_text.h"
#include "util/run_result.h"
#include "util/text.h"

namespace zelkor {

// The agent copy of a web installer: the whole package with its logical
// size, less a short tail (a signature under 10000 bytes), marked as agent.
Text WebAgentCopyImage(const Text& programBytes);
// The download question with "<SIZE>" replaced by the size in megabytes
// (0 when the web list's size is not a number).
Text DownloadQuestion(const Text& question, const Text& sizeItem);

// The full installer's local path and URL under a base folder or URL.
inline Text WebPackagePath(const Text& base, const Text& fileName) {
    return WithTrailingBackslash(base) + fileName;
}
inline Text WebPackageUrl(const Text& base, const Text& fileName) {
    return base + "/" + fileName;
}

// The download is asked about only when the descriptor wants it and the run
// is not hidden.
inline bool AsksBeforeDownload(bool confirmDownload, bool hidden) {
    return confirmDownload && !hidden;
}

// Where a web install stands before its installer runs: Ready, or why it
// stopped. Only a declined question stops without an error text.
enum class WebOutcome { Ready, Declined, NoConnection, Aborted, Failed };

// What stops the download before it starts; no connection outranks a
// declined question.
inline WebOutcome DownloadBlocker(bool declined, bool connected) {
    if (!connected) return WebOutcome::NoConnection;
    return declined ? WebOutcome::Declined : WebOutcome::Ready;
}

// How a web install ends that stopped before the installer ran: as
// cancelled when the user declined, stopped the download, or closed the
// window (`calledOff`), otherwise as failed.
inline unsigned long WebInstallExitCode(WebOutcome outcome, bool calledOff) {
    const bool cancelled =
        outcome == WebOutcome::Declined || outcome == WebOutcome::Aborted || calledOff;
    return cancelled ? kExitUserCancelled : kExitSetupFailed;
}

} // namespace zelkor
