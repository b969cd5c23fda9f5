/*
 * Tests CheckEligibility, which turns whether the info file arrived, the installed and downloaded
 * descriptors, the agent's interactive mode and the current time into a status from 0 to 6 with
 * its reason text. It also tests the re-ask timing and the download size check behind status 5.
 * FakeLookup stands in for the disk and the server, so sizes and connectivity can be set and the
 * number of server queries counted. Each descriptor is built from INI text.
 */
#include <gtest/gtest.h>

#include <map>

#include "update/eligibility.h"
#include "update/ini_text.h"

namespace zelkor {
namespace {

// Files and server sizes of a pretend machine, and what was asked.
class FakeLookup final : public DownloadSizeLookup {
  public:
    // Local file sizes by path; a path not listed reads as -1, meaning no file.
    std::map<Text, int64_t> files;
    // Sizes the server reports by URL; an unlisted URL gives -1.
    std::map<Text, int32_t> server;
    bool connected = true;
    // Counts HttpFileSize calls, so a test can tell whether the server was asked.
    int httpQueries = 0;

    int64_t LocalFileSize(const Text& path) override {
        const auto found = files.find(path);
        return found == files.end() ? -1 : found->second;
    }
    bool InternetConnected() override { return connected; }
    int32_t HttpFileSize(const Text& url) override {
        ++httpQueries;
        const auto found = server.find(url);
        return found == server.end() ? -1 : found->second;
    }
};

// Fixed current time in seconds for every check; the re-ask cases are placed relative to it.
constexpr int64_t kNow = 3413887629;

// Each case changes one input to reach one status; a missing info file gives 0 even though both
// descriptors are otherwise fine.
TEST(Eligibility, EachStatusFromTheDescriptorsThatCauseIt) {
    const Text installedBase = "[OriginalSetup]\r\nVersionOriginal=4\r\nStamp=7\r\n";
    // The announced size of 1000 matches what the fake server reports for this URL joined with the
    // file name.
    const Text downloadedBase = "[NewSetup]\r\nDownloadURL_UPDATE=http://h/u\r\n"
                                "NameOfUpdateFile=Setup.exe\r\nSizeOfUpdateFile=1000\r\n";
    // With an interval of 100, a last ask exactly 100 seconds before kNow is not due and one 101
    // seconds before is. A version of 3000000000 does not fit a signed 32-bit value and reads as
    // no installed version. ValidVersions entries are compared as written, so neither 34 nor a
    // blank-led " 4" matches version 4.
    const struct {
        const char* what;
        bool infoDownloaded;
        Text installed;
        Text downloaded;
        int interactive;
        int status;
    } cases[] = {
        {"no info file", false, installedBase, downloadedBase + "VersionNew=5\r\nStamp=8\r\n", 0,
         0},
        {"no installed version", true, "", downloadedBase + "VersionNew=5\r\nStamp=8\r\n", 0, 1},
        {"installed version negative", true, "[OriginalSetup]\r\nVersionOriginal=3000000000\r\n",
         downloadedBase + "VersionNew=5\r\nStamp=8\r\n", 0, 1},
        {"same stamp, no re-ask interval", true, installedBase,
         downloadedBase + "VersionNew=5\r\nStamp=7\r\n", 0, 2},
        {"same stamp, re-ask not yet due", true,
         installedBase + "ReAskSecondsInterval=100\r\nReAskSecondsLast=3413887529\r\n",
         downloadedBase + "VersionNew=5\r\nStamp=7\r\n", 0, 2},
        {"same stamp, re-ask due", true,
         installedBase + "ReAskSecondsInterval=100\r\nReAskSecondsLast=3413887528\r\n",
         downloadedBase + "VersionNew=5\r\nStamp=7\r\n", 0, 6},
        {"same stamp, interactive", true, installedBase,
         downloadedBase + "VersionNew=5\r\nStamp=7\r\n", 1, 6},
        // An update of this publication cut short by a kill is offered again
        // at once; a record of another publication's, or a cleared one, is not.
        {"same stamp, its update cut short", true, installedBase + "UpdateInProgress=7\r\n",
         downloadedBase + "VersionNew=5\r\nStamp=7\r\n", 0, 6},
        {"same stamp, another update cut short", true, installedBase + "UpdateInProgress=6\r\n",
         downloadedBase + "VersionNew=5\r\nStamp=7\r\n", 0, 2},
        {"same stamp, record cleared", true, installedBase + "UpdateInProgress=\r\n",
         downloadedBase + "VersionNew=5\r\nStamp=7\r\n", 0, 2},
        {"same version", true, installedBase, downloadedBase + "VersionNew=4\r\nStamp=8\r\n", 0, 3},
        {"version not valid", true, installedBase,
         downloadedBase + "VersionNew=5\r\nStamp=8\r\nValidVersions=3,34,7\r\n", 0, 4},
        {"valid list with blanks", true, installedBase,
         downloadedBase + "VersionNew=5\r\nStamp=8\r\nValidVersions=3, 4\r\n", 0, 4},
        {"valid version", true, installedBase,
         downloadedBase + "VersionNew=5\r\nStamp=8\r\nValidVersions=3,4,7\r\n", 0, 6},
        {"size off by 100", true, installedBase,
         "[NewSetup]\r\nDownloadURL_UPDATE=http://h/u\r\nNameOfUpdateFile=Setup.exe\r\n"
         "SizeOfUpdateFile=900\r\nVersionNew=5\r\nStamp=8\r\n",
         0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IniText installedFile(c.installed);
        IniText downloadedFile(c.downloaded);
        const InstalledDescriptor installed(installedFile);
        TransientOverrides overrides;
        const DownloadedDescriptor downloaded(downloadedFile, overrides);
        AgentState state;
        state.interactiveMode = InteractiveMode(c.interactive);
        FakeLookup lookup;
        // Every case finds the update on the server with size 1000, so only a changed
        // SizeOfUpdateFile can lead to status 5.
        lookup.server["http://h/u/Setup.exe"] = 1000;
        const Eligibility result =
            CheckEligibility(c.infoDownloaded, installed, downloaded, state, kNow, lookup);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.reason, EligibilityReason(c.status));
        // The size is checked only when every earlier check passed, which is the case for status 5
        // or 6.
        EXPECT_EQ(result.sizeChecked, c.status >= 5);
    }
}

// Pins the reason text of each status word for word.
TEST(Eligibility, ReasonTexts) {
    EXPECT_EQ(EligibilityReason(0), "Error downloading .INFO file");
    EXPECT_EQ(EligibilityReason(1), "Error reading .ORIGINAL file");
    EXPECT_EQ(EligibilityReason(2), "Too early for retesting");
    EXPECT_EQ(EligibilityReason(3), "New version is not higher then old version");
    EXPECT_EQ(EligibilityReason(4), "\"Valid for version\" mismatch");
    EXPECT_EQ(EligibilityReason(5), "Download file size error");
    EXPECT_EQ(EligibilityReason(6), "OK");
}

// A re-ask is due only with a positive interval and more than that interval passed since the last
// ask: with last 1000 and interval 500, 1500 is not due and 1501 is. Extreme stored values must
// not wrap into a due result. With no stored last time, the ask is due.
TEST(Eligibility, ReAskDueOnlyAfterTheIntervalAndWithAPositiveOne) {
    const struct {
        const char* stored;
        int64_t now;
        bool due;
    } cases[] = {
        {"ReAskSecondsLast=1000\r\nReAskSecondsInterval=500", 1500, false},
        {"ReAskSecondsLast=1000\r\nReAskSecondsInterval=500", 1501, true},
        {"ReAskSecondsLast=1000\r\nReAskSecondsInterval=0", 999999, false},
        {"ReAskSecondsLast=1000\r\nReAskSecondsInterval=-5", 999999, false},
        {"ReAskSecondsLast=9223372036854775807\r\nReAskSecondsInterval=10", kNow, false},
        {"ReAskSecondsLast=-9223372036854775807\r\nReAskSecondsInterval=-10", kNow, false},
        {"ReAskSecondsInterval=10", kNow, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each stored pair becomes the OriginalSetup section the descriptor reads.
        IniText file(Text("[OriginalSetup]\r\n") + c.stored + "\r\n");
        const InstalledDescriptor installed(file);
        EXPECT_EQ(IsReAskDueAt(installed, c.now), c.due);
    }
}

// Accepts a difference of under 100 bytes either way: 1000099 against 1000000 passes, while
// 1000100 and 999900 fail. A missing announced size matched by a missing server size passes.
TEST(Eligibility, DownloadSizeWithinHundredBytes) {
    const struct {
        const char* what;
        Text downloaded;
        bool testMode;
        int64_t localSize; // -1: no local file
        int32_t serverSize;
        bool connected;
        bool ok;
        // The path the check reports is a backslash-joined path where it looked on disk or had no
        // connection, and a slash-joined URL where it asked the server.
        const char* path;
        // Expected server queries; 0 where a local file, test mode or a missing connection settles
        // the result.
        int httpQueries;
    } cases[] = {
        {"server 99 above", "SizeOfUpdateFile=1000000", false, -1, 1000099, true, true,
         "http://h/u/Setup.exe", 1},
        {"server 100 above", "SizeOfUpdateFile=1000000", false, -1, 1000100, true, false,
         "http://h/u/Setup.exe", 1},
        {"server 100 below", "SizeOfUpdateFile=1000000", false, -1, 999900, true, false,
         "http://h/u/Setup.exe", 1},
        {"no size announced, none given", "", false, -1, -1, true, true, "http://h/u/Setup.exe", 1},
        {"no connection", "SizeOfUpdateFile=1000", false, -1, 1000, false, false,
         "http://h/u\\Setup.exe", 0},
        {"local file", "SizeOfUpdateFile=1000", false, 1050, -1, true, true,
         "http://h/u\\Setup.exe", 0},
        {"test mode, file missing", "SizeOfUpdateFile=1000", true, -1, 1000, true, false,
         "C:\\Test\\Setup.exe", 0},
        {"test mode, file present", "SizeOfUpdateFile=1000", true, 1000, -1, true, true,
         "C:\\Test\\Setup.exe", 0},
        {"inform page",
         "SizeOfUpdateFile=5\r\n[General]\r\nAutoInform=1\r\n[AutoInform]\r\n"
         "SizeOfInformFile=300",
         false, -1, 300, true, true, "http://h/u/Page.txt", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IniText file("[NewSetup]\r\n" + c.downloaded + "\r\n");
        TransientOverrides overrides;
        const DownloadedDescriptor downloaded(file, overrides);
        FakeLookup lookup;
        lookup.connected = c.connected;
        lookup.server["http://h/u/Setup.exe"] = c.serverSize;
        lookup.server["http://h/u/Page.txt"] = c.serverSize;
        // The same local size is put at each place a mode looks: the backslash-joined download
        // path and the test folder.
        if (c.localSize >= 0) {
            lookup.files["http://h/u\\Setup.exe"] = c.localSize;
            lookup.files["C:\\Test\\Setup.exe"] = c.localSize;
        }
        const DownloadSizeCheck check = CheckDownloadSize(
            downloaded, c.testMode, "C:\\Test", "http://h/u", "dir\\Setup.exe", "Page.txt", lookup);
        EXPECT_EQ(check.ok, c.ok);
        EXPECT_EQ(check.path, c.path);
        EXPECT_EQ(lookup.httpQueries, c.httpQueries);
    }
}

} // namespace
} // namespace zelkor
