/*
 * Drives ExtractPackage over in-memory installers built from stored and zlib blocks. A block's
 * content starts with a header such as "|name|stamp|" and a NUL, and the file's data follows. The
 * tests check what the host ends up holding: written files and their DOS dates, the folders asked
 * for, the progress steps, the traces and the error messages. They also cover the run entry that a
 * starred name marks, appending later pieces of a file to what the same run created, and stopping
 * when the host reports Stopped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract_fixture.h"
#include "package/block_stream.h"

namespace zelkor {
namespace {

using fixtures::D;
using fixtures::ExtractTest;
using fixtures::FileContent;
using fixtures::Installer;
using fixtures::kDest;
using fixtures::kLaterStamp;
using fixtures::kStamp;
using fixtures::kVolume1;
using fixtures::MemoryExtractHost;
using fixtures::Pattern;
using fixtures::StoredBlock;
using fixtures::ZlibBlock;

// The last argument of Installer is the file count, 3 here, which the FilesCount trace repeats.
TEST_F(ExtractTest, WritesStoredAndZlibBlocksWithTheirTimes) {
    const std::string binary = Pattern(5000);
    Put(kVolume1, Installer(StoredBlock(FileContent("|readme.txt|1382295748|", "hello")) +
                                ZlibBlock(FileContent("|sub\\data.bin|1382295749|", binary)) +
                                StoredBlock(FileContent("|empty.txt|1382295748|", "")),
                            3));
    const ExtractOutcome outcome = Run();

    EXPECT_TRUE(outcome.packageValid);
    EXPECT_EQ(outcome.runEntry, "");
    EXPECT_EQ(outcome.damage, "");
    EXPECT_EQ(host.Data(D("readme.txt")), "hello");
    EXPECT_EQ(host.Data(D("sub\\data.bin")), binary);
    EXPECT_EQ(host.files[D("sub\\data.bin")].dosDate, kLaterStamp);
    // An empty file is still created, with its stamp.
    ASSERT_TRUE(host.Has(D("empty.txt")));
    EXPECT_EQ(host.Data(D("empty.txt")), "");
    EXPECT_EQ(host.files[D("empty.txt")].dosDate, kStamp);
    EXPECT_TRUE(host.folders.count(D("sub")));
    // Two opening entries, the second carrying the file count 3, then one entry per file written.
    const std::vector<std::pair<int, int>> progress = {{0, 0}, {0, 3}, {1, 0}, {1, 0}, {1, 0}};
    EXPECT_EQ(host.progress, progress);
    EXPECT_TRUE(host.Traced("FileInfo.FilesCount=3"));
    // FileLen is the whole volume's size.
    EXPECT_TRUE(host.Traced("FileLen=" + std::to_string(host.Data(kVolume1).size())));
    ASSERT_GE(host.traces.size(), 2u);
    // The run ends with an empty trace line and then the timing line, in that order.
    EXPECT_EQ(host.traces[host.traces.size() - 2], "");
    EXPECT_EQ(host.traces.back(), "UnCompressTime: 250 MS");
    EXPECT_TRUE(host.errors.empty());
}

// A paced run waits 500 once at the end; a run that is not paced never waits.
TEST_F(ExtractTest, OnlyAPacedRunPausesAtTheEnd) {
    // The closing pause shows a seen window's full bar; a hidden run's
    // same trace goes on at once.
    for (bool paced : {true, false}) {
        SCOPED_TRACE(paced);
        // A host of its own per pass, so waits and traces from the other pass do not mix in.
        MemoryExtractHost each;
        each.files[kVolume1].data = Installer(StoredBlock(FileContent("|setup.exe*|0|", "e")));
        options.paced = paced;
        const ExtractOutcome outcome = ExtractPackage(options, each, failures);
        EXPECT_EQ(outcome.runEntry, "setup.exe*");
        EXPECT_EQ(each.waits, paced ? std::vector<uint32_t>{500} : std::vector<uint32_t>{});
        EXPECT_EQ(each.traces.back(), "UnCompressTime: 250 MS");
    }
}

// Date 0 means the file keeps no stamp.
TEST_F(ExtractTest, ContentRules) {
    const struct {
        const char* name;
        std::string blocks;
        std::map<std::string, std::string> files; // name -> data
        int steps;
        uint32_t date;
    } cases[] = {
        {"no NUL: the header is empty", StoredBlock("|a.txt|0|data"), {}, 0, 0},
        {"empty header", StoredBlock(FileContent("", "data")), {}, 0, 0},
        {"data keeps its NULs",
         StoredBlock(FileContent("|a.txt|1382295748|", std::string("x\0y\0", 4))),
         {{"a.txt", std::string("x\0y\0", 4)}},
         1,
         kStamp},
        {"a stamp that is no number leaves the time",
         StoredBlock(FileContent("|a.txt|12x|", "d")),
         {{"a.txt", "d"}},
         1,
         0},
        {"a second block of the same name is appended, one step",
         StoredBlock(FileContent("|a.txt|0|", "one")) + ZlibBlock(FileContent("|a.txt|0|", "two")),
         {{"a.txt", "onetwo"}},
         1,
         0},
        {"prefixes for the engine are part of the name",
         StoredBlock(FileContent("^3#setup.ini^0^", "ini")),
         {{"3#setup.ini", "ini"}},
         1,
         0},
    };
    for (const auto& c : cases) {
        host = MemoryExtractHost();
        Put(kVolume1, Installer(c.blocks));
        EXPECT_TRUE(Run().packageValid) << c.name;
        EXPECT_EQ(Written(), InDest(c.files)) << c.name;
        EXPECT_EQ(host.Steps(), c.steps) << c.name;
        if (!c.files.empty()) {
            EXPECT_EQ(host.files[D(c.files.begin()->first)].dosDate, c.date) << c.name;
        }
    }
}

// A name ending in "*" marks the run entry and keeps its arguments, but the file is written
// without them. When several names are starred the last one wins, and with none the entry is "".
TEST_F(ExtractTest, RunEntryRules) {
    const struct {
        std::vector<std::string> headers;
        const char* runEntry;
        const char* firstFile;
    } cases[] = {
        {{"|setup.exe* /InstallTo=C:\\x|0|"}, "setup.exe* /InstallTo=C:\\x", "setup.exe"},
        {{"|a.txt|0|*|"}, "|a.txt|0|*|", "a.txt"},
        {{"|one.exe*|0|", "|two.exe* -x|0|"}, "two.exe* -x", "one.exe"},
        {{"|one.exe*|0|", "|plain.txt|0|"}, "one.exe*", "one.exe"},
        {{"|plain.txt|0|"}, "", "plain.txt"},
    };
    for (const auto& c : cases) {
        host = MemoryExtractHost();
        std::string blocks;
        for (const std::string& header : c.headers)
            blocks += StoredBlock(FileContent(header, "x"));
        Put(kVolume1, Installer(blocks, uint32_t(c.headers.size())));
        const ExtractOutcome outcome = Run();
        EXPECT_TRUE(outcome.packageValid);
        EXPECT_EQ(outcome.runEntry, c.runEntry) << c.headers[0];
        EXPECT_TRUE(host.Has(D(c.firstFile))) << c.headers[0];
    }
}

// The loop needs a whole trailer's worth of bytes left before it reads another block length.
TEST_F(ExtractTest, TheBlockLoopStopsWithinATrailerOfTheEnd) {
    const std::string blocks = StoredBlock(FileContent("|a.txt|0|", "a"));
    Put(kVolume1, Installer(blocks));
    EXPECT_TRUE(Run().packageValid);
    EXPECT_EQ(host.Data(D("a.txt")), "a");

    // One byte more and the trailer's first bytes are taken for a length.
    host = MemoryExtractHost();
    // With one stray byte, the trailer's first bytes are read as a block length, and the package
    // is refused as damaged.
    Put(kVolume1, Installer(blocks + "X"));
    const ExtractOutcome outcome = Run();
    EXPECT_FALSE(outcome.packageValid);
    EXPECT_NE(outcome.damage.find("runs past the end"), std::string::npos) << outcome.damage;
}

// A piece goes onto a file only when this run created that file; a file found beforehand is never
// appended to, and writing over it fails with one error.
TEST_F(ExtractTest, AFileIsCreatedNewAndItsNextPiecesGoOnWithIt) {
    const struct {
        const char* name;
        std::string blocks;
        std::map<std::string, std::string> found; // in the destination before
        std::map<std::string, std::string> files; // after
        int steps;
        std::vector<FileWrite> hows;
        bool failure;
    } cases[] = {
        {"a file of two blocks",
         StoredBlock(FileContent("|a.txt|0|", "one")) +
             StoredBlock(FileContent("|a.txt|0|", "two")),
         {},
         {{"a.txt", "onetwo"}},
         1,
         {FileWrite::CreateNew, FileWrite::AppendExisting},
         false},
        {"a file found in the destination is not appended to",
         StoredBlock(FileContent("|a.txt|0|", "new")) + StoredBlock(FileContent("|a.txt|0|", "2")),
         {{"a.txt", "found"}},
         {{"a.txt", "found"}},
         // Neither piece continues a file of this run: each is a new file.
         2,
         {FileWrite::CreateNew, FileWrite::CreateNew},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = MemoryExtractHost();
        // Failures from the previous case are cleared along with the host.
        failures = SaveFailures();
        Put(kVolume1, Installer(c.blocks));
        for (const auto& file : c.found)
            Put(D(file.first), file.second);
        EXPECT_TRUE(Run().packageValid);
        EXPECT_EQ(Written(), InDest(c.files));
        EXPECT_EQ(host.Steps(), c.steps);
        EXPECT_EQ(host.hows, c.hows);
        EXPECT_EQ(host.errors.size(), c.failure ? 1u : 0u);
    }
}

// Counts the folders asked for.
class FolderCountingHost : public MemoryExtractHost {
  public:
    // Records each request before the memory host makes the folder, so the test sees the order of
    // requests.
    bool CreateFolder(const Text& path) override {
        asked.push_back(path);
        return MemoryExtractHost::CreateFolder(path);
    }
    std::vector<std::string> asked;
};

// A folder is asked for only when a file's folder differs from the previous file's: "sub" once for
// a and b, again after "sub\deep", and the destination itself once at the start.
TEST_F(ExtractTest, AFolderIsMadeOnceForTheFilesThatFollowInIt) {
    FolderCountingHost counting;
    counting.files[kVolume1].data =
        Installer(StoredBlock(FileContent("|sub\\a.txt|0|", "a")) +
                      StoredBlock(FileContent("|sub\\b.txt|0|", "b")) +
                      StoredBlock(FileContent("|sub\\deep\\c.txt|0|", "c")) +
                      StoredBlock(FileContent("|sub\\d.txt|0|", "d")) +
                      StoredBlock(FileContent("|e.txt|0|", "e")),
                  5);
    EXPECT_TRUE(ExtractPackage(options, counting, failures).packageValid);
    const std::vector<std::string> asked = {kDest, D("sub"), D("sub\\deep"), D("sub")};
    EXPECT_EQ(counting.asked, asked);
    for (const char* name : {"sub\\a.txt", "sub\\b.txt", "sub\\deep\\c.txt", "sub\\d.txt", "e.txt"})
        EXPECT_TRUE(counting.Has(D(name))) << name;
}

// Only a.txt gets an error, though setup.exe is also kept, and the planted setup.exe is never
// given as the run entry.
TEST_F(ExtractTest, FilesThatStoodThereAreNeverWrittenToAndTheirEngineNeverRuns) {
    // Put there by someone else after the folder was emptied: no piece of
    // the package goes into them, and an engine of theirs is not run.
    Put(D("a.txt"), "theirs");
    Put(D("setup.exe"), "planted");
    Put(kVolume1, Installer(StoredBlock(FileContent("|a.txt|0|", "one")) +
                                StoredBlock(FileContent("|setup.exe* /S|0|", "engine")) +
                                StoredBlock(FileContent("|b.txt|0|", "b")) +
                                StoredBlock(FileContent("|a.txt|0|", "two")) +
                                StoredBlock(FileContent("|setup.exe* /S|0|", "more")) +
                                StoredBlock(FileContent("|b.txt|0|", "2")),
                            3));
    const ExtractOutcome outcome = Run();
    EXPECT_TRUE(outcome.packageValid);
    EXPECT_EQ(outcome.runEntry, "");
    EXPECT_EQ(host.Data(D("a.txt")), "theirs");
    EXPECT_EQ(host.Data(D("setup.exe")), "planted");
    // A file this run made takes its later pieces.
    EXPECT_EQ(host.Data(D("b.txt")), "b2");
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].find("C:\\dest\\a.txt<P><P>Unable to save Extracted File!"), 0u);
}

// The 3 MiB and 17 bytes reach the host in at least three writes; only the last write carries the
// stamp, and earlier ones pass 0.
TEST_F(ExtractTest, LargeContentGoesToDiskInPiecesWithTheStampLast) {
    const std::string data = Pattern(3 * 1048576 + 17);
    Put(kVolume1, Installer(ZlibBlock(FileContent("|big.bin|1382295748|", data))));
    EXPECT_TRUE(Run().packageValid);
    EXPECT_EQ(host.Data(D("big.bin")), data);
    EXPECT_EQ(host.files[D("big.bin")].dosDate, kStamp);
    std::vector<uint32_t> dates;
    for (const auto& write : host.writes)
        if (write.first == D("big.bin")) dates.push_back(write.second);
    ASSERT_GE(dates.size(), 3u);
    EXPECT_EQ(dates.back(), kStamp);
    for (size_t i = 0; i + 1 < dates.size(); ++i)
        EXPECT_EQ(dates[i], 0u);
}

// A run called off once the extraction has written `writesBefore` times.
class StoppingHost : public MemoryExtractHost {
  public:
    size_t writesBefore = 0;
    // True once the host has seen writesBefore writes, so the run stops right after that write.
    bool Stopped() override { return writes.size() >= writesBefore; }
};

// Stopping after the engine's block or during big.bin cancels the run. The run entry is dropped,
// after.txt is never written, and the package still counts as valid, with no damage text.
TEST_F(ExtractTest, ARunCalledOffStopsTheExtractionAndRunsNothing) {
    const std::string blocks = StoredBlock(FileContent("|setup.exe*|0|", "engine")) +
                               ZlibBlock(FileContent("|big.bin|0|", Pattern(3000000))) +
                               StoredBlock(FileContent("|after.txt|0|", "after"));
    for (size_t writes : {size_t(1), size_t(2)}) {
        SCOPED_TRACE(writes);
        StoppingHost stopping;
        stopping.writesBefore = writes;
        stopping.files[kVolume1].data = Installer(blocks, 3);
        const ExtractOutcome outcome = ExtractPackage(options, stopping, failures);
        EXPECT_TRUE(outcome.cancelled);
        EXPECT_EQ(outcome.runEntry, "");
        EXPECT_EQ(outcome.damage, "");
        EXPECT_TRUE(outcome.packageValid);
        EXPECT_EQ(stopping.writes.size(), writes);
        EXPECT_FALSE(stopping.Has(D("after.txt")));
        EXPECT_TRUE(stopping.errors.empty());
    }
}

} // namespace
} // namespace zelkor
