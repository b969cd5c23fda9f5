/*
 * Runs the eligibility chain. Each test moves the status up by one only when the test before it
 * has set it, so the final status names the first failing test and picks its reason text. The size
 * check goes through a DownloadSizeLookup, so file-system and HTTP queries stay outside this code.
 */
#include "update/eligibility.h"

#include "package/file_info.h"
#include "util/lists.h"
#include "util/path_text.h"

namespace zelkor {

Text EligibilityReason(int status) {
    static const char kReasons[] =
        "|Error downloading .INFO file|Error reading .ORIGINAL file|Too early for retesting"
        "|New version is not higher then old version|\"Valid for version\" mismatch"
        "|Download file size error|OK|";
    return ListItem(kReasons, status, Text());
}

DownloadSizeCheck CheckDownloadSize(const DownloadedDescriptor& downloaded, bool testMode,
                                    const Text& testModeAddress, const Text& baseAddress,
                                    const Text& updateFileName, const Text& informFileName,
                                    DownloadSizeLookup& lookup) {
    DownloadSizeCheck check;
    check.expected = downloaded.SizeOfUpdateFile();
    Text name = updateFileName;
    // For an inform page, the inform file's name and announced size replace the update's.
    if (downloaded.AutoInform()) {
        name = informFileName;
        check.expected = downloaded.SizeOfInformFile();
    }
    // Only the name's file part is joined to the base.
    name = FileNamePart(name);
    const Text base = testMode ? testModeAddress : baseAddress;
    check.path = FillText("%\\%", base, name);
    const int64_t localSize = lookup.LocalFileSize(check.path);
    // A local file wins; its 64-bit size is cut to the low 32 bits, as stored sizes are, so a file
    // of 4 GiB plus 10 bytes reads as 10.
    if (localSize >= 0) {
        check.actual = int32_t(uint32_t(uint64_t(localSize)));
    } else if (!testMode && lookup.InternetConnected()) {
        check.path = FillText("%/%", base, name);
        check.actual = lookup.HttpFileSize(check.path);
    }
    // Signed 32-bit arithmetic, as the sizes are stored.
    const int32_t difference = int32_t(uint32_t(check.actual) - uint32_t(check.expected));
    check.ok = difference > -100 && difference < 100;
    return check;
}

bool IsReAskDueAt(const InstalledDescriptor& installed, int64_t now) {
    const int64_t last = installed.ReAskSecondsLast();
    const int64_t interval = installed.ReAskSecondsInterval();
    // Compared without overflow: a huge stored time must not wrap around.
    const bool past = interval > 0 ? last <= INT64_MAX - interval && now > last + interval
                                   : last < INT64_MIN - interval || now > last + interval;
    if (!past) return false;
    // A zero or negative interval never makes a re-ask due, whatever the times.
    return installed.ReAskSecondsInterval() > 0;
}

bool IsCutUpdateOf(const InstalledDescriptor& installed, const DownloadedDescriptor& downloaded) {
    // UpdateInProgress fills stamp; a cut update counts only when its stamp equals the downloaded
    // publication's.
    int32_t stamp = 0;
    return installed.UpdateInProgress(stamp) && stamp == downloaded.Stamp();
}

bool IsValidForVersion(const InstalledDescriptor& installed,
                       const DownloadedDescriptor& downloaded) {
    const Text valid = downloaded.ValidVersions();
    if (valid.empty()) return true;
    // Commas around both sides make the match whole-item: installed 12 is not found in "1,120"
    // (",12," in ",1,120,") but is found in "3,12".
    const Text needle = FillText(",%,", IntToText(installed.VersionOriginal()));
    return FillText(",%,", valid).find(needle) != Text::npos;
}

Eligibility CheckEligibility(bool infoDownloaded, const InstalledDescriptor& installed,
                             const DownloadedDescriptor& downloaded, const AgentState& state,
                             int64_t now, DownloadSizeLookup& lookup) {
    Eligibility result;
    int& status = result.status;
    // Status starts at kInfoNotDownloaded and each step below fires only when the step before it
    // set the status.
    if (infoDownloaded) status = kOriginalUnreadable;
    if (status == kOriginalUnreadable && installed.VersionOriginal() > 0) status = kTooEarly;
    // Any one of these passes the timing test: a new publication stamp, a due re-ask, an
    // interactive probe or a cut update of this publication.
    if (status == kTooEarly &&
        (downloaded.Stamp() != installed.Stamp() || IsReAskDueAt(installed, now) ||
         state.interactiveMode == InteractiveMode::On || IsCutUpdateOf(installed, downloaded)))
        status = kVersionNotHigher;
    // Strictly higher: an equal version stops the chain at kVersionNotHigher.
    if (status == kVersionNotHigher && downloaded.VersionNew() > installed.VersionOriginal())
        status = kVersionNotValid;
    if (status == kVersionNotValid && IsValidForVersion(installed, downloaded))
        status = kDownloadSizeWrong;
    // Reached only when every earlier test passed; sizeChecked tells callers that size holds real
    // results.
    if (status == kDownloadSizeWrong) {
        result.sizeChecked = true;
        result.size = CheckDownloadSize(
            downloaded, state.testMode, state.testModeAddress, downloaded.DownloadURL_UPDATE(),
            downloaded.NameOfUpdateFile(), downloaded.NameOfInformFile(), lookup);
        if (result.size.ok) status = kEligible;
    }
    result.reason = EligibilityReason(status);
    return result;
}

} // namespace zelkor
