// The eligibility chain: whether a downloaded publication is to be acted on
// now. The first of six tests that fails fixes the status and its reason.
#pragma once

#include <cstdint>

#include "update/agent_state.h"
#include "update/update_descriptors.h"
#include "util/text.h"

namespace zelkor {

enum EligibilityStatus {
    kInfoNotDownloaded = 0,
    kOriginalUnreadable = 1,
    kTooEarly = 2,
    kVersionNotHigher = 3,
    kVersionNotValid = 4,
    kDownloadSizeWrong = 5,
    kEligible = 6,
};

// Item `status` of the reason list; empty outside 0..6.
Text EligibilityReason(int status);

// Where the size check looks: the Windows layer asks the file system and
// the HTTP server.
class DownloadSizeLookup {
  public:
    // Size in bytes of an existing file, -1 when there is none.
    virtual int64_t LocalFileSize(const Text& path) = 0;
    virtual bool InternetConnected() = 0;
    // -1 when the server gives no size or cannot be reached.
    virtual int32_t HttpFileSize(const Text& url) = 0;

  protected:
    ~DownloadSizeLookup() = default;
};

struct DownloadSizeCheck {
    bool ok = false;
    int32_t expected = 0;
    int32_t actual = -1;
    Text path; // the file or address that was sized last
};

// The announced size of the update (or, for an inform page, of the inform
// file) against the file at base + "\" + name or over HTTP at
// base + "/" + name; within 100 bytes passes. In test mode the base is
// the test-mode address and nothing is asked over HTTP.
DownloadSizeCheck CheckDownloadSize(const DownloadedDescriptor& downloaded, bool testMode,
                                    const Text& testModeAddress, const Text& baseAddress,
                                    const Text& updateFileName, const Text& informFileName,
                                    DownloadSizeLookup& lookup);

// Now is past the last offer plus a positive re-ask interval.
bool IsReAskDueAt(const InstalledDescriptor& installed, int64_t now);
// An update of this publication was cut short before it ended.
bool IsCutUpdateOf(const InstalledDescriptor& installed, const DownloadedDescriptor& downloaded);
// The installed version is among the comma-separated "ValidVersions"
// (exactly, blanks not removed), or the list is empty.
bool IsValidForVersion(const InstalledDescriptor& installed,
                       const DownloadedDescriptor& downloaded);

struct Eligibility {
    int status = kInfoNotDownloaded;
    Text reason;
    bool sizeChecked = false;
    DownloadSizeCheck size;
};

// The chain; reads the descriptors only as far as it gets.
Eligibility CheckEligibility(bool infoDownloaded, const InstalledDescriptor& installed,
                             const DownloadedDescriptor& downloaded, const AgentState& state,
                             int64_t now, DownloadSizeLookup& lookup);

} // namespace zelkor
