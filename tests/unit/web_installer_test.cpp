/*
 * Tests the pure helpers behind the web installer, calling each with literal inputs and touching
 * no network or files. They cover the copy of an installer image made for the web agent and the
 * download question with its size filled in. They also cover where the package is saved and
 * fetched from, whether to ask before downloading, what stops the download, and the exit code each
 * outcome maps to.
 */
#include <gtest/gtest.h>

#include "net/web_installer.h"
#include "package_fixtures.h"

namespace zelkor {
namespace {

// A tail of up to 9999 bytes is dropped from the copy, while 10000 bytes are kept whole. In every
// case the fifth byte from the end is 1, and everything before the installer's last five bytes is
// unchanged.
TEST(WebAgentCopy, DropsOnlyAShortTailAndMarksTheAgentByte) {
    PackageDescription package;
    const Text installer = fixtures::Build(package);
    const struct {
        size_t tail;
        size_t kept;
    } cases[] = {
        {0, installer.size()}, {9999, installer.size()}, {10000, installer.size() + 10000}};
    for (const auto& c : cases) {
        const Text copy = WebAgentCopyImage(installer + Text(c.tail, '\x5A'));
        ASSERT_EQ(copy.size(), c.kept) << c.tail;
        EXPECT_EQ(copy[copy.size() - 5], 1) << c.tail;
        EXPECT_EQ(copy.substr(0, installer.size() - 5), installer.substr(0, installer.size() - 5));
    }
}

TEST(WebDownloadQuestion, ShowsTheSizeInMegabytes) {
    // 2278672 bytes is 2278672 / 1048576 = 2.173 MB, shown as 2.17 at every <SIZE>. A size that is
    // not a number gives 0.000, and the lower-case <size> is left as it is.
    EXPECT_EQ(DownloadQuestion("Size: <SIZE> MB, <SIZE>", "2278672"), "Size: 2.17 MB, 2.17");
    EXPECT_EQ(DownloadQuestion("Size: <SIZE> MB", "many"), "Size: 0.000 MB");
    EXPECT_EQ(DownloadQuestion("Size: <size> MB", "15728640"), "Size: <size> MB");
}

TEST(WebInstallSteps, PackageLocation) {
    // A folder that already ends in a backslash gets no second one. An empty folder still gets the
    // separator, giving "\full.exe".
    EXPECT_EQ(WebPackagePath("C:\\Dl", "full.exe"), "C:\\Dl\\full.exe");
    EXPECT_EQ(WebPackagePath("C:\\Dl\\", "full.exe"), "C:\\Dl\\full.exe");
    EXPECT_EQ(WebPackagePath("", "full.exe"), "\\full.exe");
    EXPECT_EQ(WebPackageUrl("http://h/p", "full.exe"), "http://h/p/full.exe");
}

TEST(WebInstallSteps, AskingAndWhatStopsTheDownload) {
    // The question is asked only when the first flag is set and the second is clear.
    EXPECT_TRUE(AsksBeforeDownload(true, false));
    EXPECT_FALSE(AsksBeforeDownload(true, true));
    EXPECT_FALSE(AsksBeforeDownload(false, false));
    const struct {
        bool declined;
        bool connected;
        WebOutcome stop;
    } cases[] = {
        {false, true, WebOutcome::Ready},
        {true, true, WebOutcome::Declined},
        {false, false, WebOutcome::NoConnection},
        {true, false, WebOutcome::NoConnection},
    };
    // A missing connection wins over a declined question: both false connections give
    // NoConnection.
    for (const auto& c : cases)
        EXPECT_EQ(DownloadBlocker(c.declined, c.connected), c.stop)
            << c.declined << " " << c.connected;
    for (const WebOutcome cancelled : {WebOutcome::Declined, WebOutcome::Aborted})
        EXPECT_EQ(WebInstallExitCode(cancelled, false), kExitUserCancelled);
    // With the second flag set, a failure is reported as cancelled by the user instead of as a
    // failed setup.
    for (const WebOutcome failed : {WebOutcome::NoConnection, WebOutcome::Failed}) {
        EXPECT_EQ(WebInstallExitCode(failed, false), kExitSetupFailed);
        EXPECT_EQ(WebInstallExitCode(failed, true), kExitUserCancelled);
    }
}

} // namespace
} // namespace zelkor
