/*
 * Tests how extraction reports files it cannot save, using the ExtractTest fixture's in-memory
 * host. Paths in failingPaths refuse the write at once, while paths in failingLate accept it and
 * fail afterwards. Only the first failure recorded in a SaveFailures object is shown as an error,
 * but failures.count counts every one. Any failure marks the outcome incomplete and leaves
 * runEntry empty, so nothing is started. DescribeSaveFailure builds the size lines that follow the
 * failure reason.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract_fixture.h"
#include "package/save_failure.h"

namespace zelkor {
namespace {

using fixtures::D;
using fixtures::ExtractTest;
using fixtures::FileContent;
using fixtures::Installer;
using fixtures::kVolume1;
using fixtures::MemoryExtractHost;
using fixtures::StoredBlock;

// Data Size is the five bytes of a.txt's content, and Bytes Free is the amount the fixture host
// reports, 12345 in these tests. b.txt fails as well but produces no second message.
TEST_F(ExtractTest, OnlyTheFirstFailedSaveOfTheProcessIsShown) {
    host.failingPaths = {D("a.txt"), D("b.txt")};
    const std::string installer = Installer(StoredBlock(FileContent("|a.txt|0|", "12345")) +
                                                StoredBlock(FileContent("|b.txt|0|", "xy")) +
                                                StoredBlock(FileContent("|c.txt|0|", "ok")),
                                            3);
    Put(kVolume1, installer);
    const ExtractOutcome outcome = Run();
    EXPECT_TRUE(outcome.packageValid);
    // An installation missing files is never run.
    EXPECT_TRUE(outcome.incomplete);
    EXPECT_EQ(outcome.runEntry, "");
    const std::vector<std::string> errors = {
        "C:\\dest\\a.txt<P><P>Unable to save Extracted File!<P><P>Access is denied<P>"
        "  Data Size: <T>5 Bytes<P>  File Size:  <T>0 Bytes<P>  Bytes Free: <T>12345 Bytes"};
    EXPECT_EQ(host.errors, errors);
    // Extraction goes on past failed files, so c.txt is still written.
    EXPECT_EQ(host.Data(D("c.txt")), "ok");
    EXPECT_EQ(failures.count, 2);

    // The count lives as long as the process, across extractions.
    host = MemoryExtractHost();
    host.failingPaths = {D("c.txt")};
    Put(kVolume1, installer);
    Run();
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ExtractTest, AWriteThatFailsAfterItWasAcceptedIsReportedAsOneThatFailedAtOnce) {
    const std::string blocks = StoredBlock(FileContent("|setup.exe*|0|", "engine")) +
                               StoredBlock(FileContent("|a.txt|0|", "ok"));
    // Whichever file failed, nothing is run.
    const struct {
        const char* name;
        std::set<std::string> atOnce, late;
        std::string shown; // the one message
    } cases[] = {
        {"the engine failed late",
         {},
         {D("setup.exe")},
         D("setup.exe") + "<P><P>Unable to save Extracted File!<P><P>Disk full<P>  Data Size: "
                          "<T>6 Bytes<P>  File Size:  <T>0 Bytes<P>  Bytes Free: <T>12345 Bytes"},
        {"another file failed late", {}, {D("a.txt")}, D("a.txt")},
        {"only the process's first failure is shown", {D("a.txt")}, {D("setup.exe")}, D("a.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = MemoryExtractHost();
        failures = SaveFailures();
        host.failingPaths = c.atOnce;
        host.failingLate = c.late;
        Put(kVolume1, Installer(blocks, 2));
        const ExtractOutcome outcome = Run();
        EXPECT_TRUE(outcome.packageValid);
        EXPECT_TRUE(outcome.incomplete);
        EXPECT_EQ(outcome.runEntry, "");
        ASSERT_EQ(host.errors.size(), 1u);
        // Only a prefix is compared, because two of the cases give just the path.
        EXPECT_EQ(host.errors[0].compare(0, c.shown.size(), c.shown), 0) << host.errors[0];
        EXPECT_EQ(failures.count, int(c.atOnce.size() + c.late.size()));
    }
}

// The only file on volume one fails late. The answer callback records how many errors exist when
// the next-volume prompt appears, then declines, which ends the run. The expected count of one
// shows the late failure was reported first.
TEST_F(ExtractTest, LateFailuresAreReportedBeforeTheNextDiskIsAskedFor) {
    host.failingLate = {D("a.txt")};
    Put(kVolume1, Installer(StoredBlock(FileContent("|a.txt|0|", "a")), 1, kFlagMoreVolumes));
    size_t errorsAtPrompt = 0;
    host.answer = [&](const std::string&) {
        errorsAtPrompt = host.errors.size();
        return false;
    };
    Run();
    EXPECT_EQ(host.prompts.size(), 1u);
    EXPECT_EQ(errorsAtPrompt, 1u);
}

// Bytes free is cut toward zero into a 64-bit integer, so 12345.99 shows as 12345. A value past
// that range, such as 1e30, shows as INT64_MAX.
TEST(DescribeSaveFailure, TruncatesTheFreeBytes) {
    const struct {
        double free;
        const char* shown;
    } cases[] = {{12345.99, "12345"}, {-1, "-1"}, {0, "0"}, {1e30, "9223372036854775807"}};
    for (const auto& c : cases)
        EXPECT_EQ(DescribeSaveFailure("Disk full", 7, 3, c.free),
                  std::string("Disk full<P>  Data Size: <T>7 Bytes<P>  File Size:  <T>3 Bytes<P>"
                              "  Bytes Free: <T>") +
                      c.shown + " Bytes");
}

// The empty destination makes directory creation fail with an empty path at the start of the
// message. The file is still tried at \a.txt, which gives a second error.
TEST_F(ExtractTest, AnEmptyDestinationIsReportedAndTheRunGoesOn) {
    options.destination = "";
    Put(kVolume1, Installer(StoredBlock(FileContent("|a.txt|0|", "a"))));
    EXPECT_TRUE(Run().packageValid);
    ASSERT_EQ(host.errors.size(), 2u);
    EXPECT_EQ(host.errors[0], "<P><P>Unable to create Directory!<P><P>Access is denied");
    EXPECT_EQ(host.errors[1].find("\\a.txt<P><P>Unable to save Extracted File!"), 0u);
}

} // namespace
} // namespace zelkor
