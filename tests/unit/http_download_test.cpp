/*
 * Tests the pure helpers behind an HTTP download that can resume. They cover naming and
 * recognising partial files, choosing whether to resume, sizing progress steps and reads, the rate
 * text, spotting HTML error pages, error texts, and judging a server's answer to a ranged request.
 * Each test compares exact results over a table of inputs. FinalBarPosition drives
 * StartDownloadProgress and AdvanceDownloadProgress together as a read loop would. The
 * ranged-request tests share one partial of 2500 of 5000 bytes with a fixed stamp, so a changed
 * offset, total or stamp must each be refused.
 */
#include <gtest/gtest.h>

#include "net/check_404_page.h"
#include "net/download_errors.h"
#include "net/download_progress.h"
#include "net/download_rate.h"
#include "net/download_request.h"
#include "net/partial_file.h"

namespace zelkor {
namespace {

// DOS date-times: date in the high half, time in the low half.
constexpr uint32_t DosDateTime(int year, int month, int day, int hour, int minute) {
    // DosDateTime(2024, 1, 15, 12, 0) packs 44<<9 | 1<<5 | 15 = 22575 into the high half
    // (1479475200) and 12<<11 = 24576 into the low half, 1479499776 in all. The date half is made
    // unsigned before the 16-bit shift, so years from 2044 on do not overflow an int.
    return uint32_t(((year - 1980) << 9) | (month << 5) | day) << 16 | uint32_t(hour << 11) |
           uint32_t(minute << 5);
}

TEST(HttpPartialFile, NameAddsSizeAndDateAsSigned32BitIntegers) {
    struct Case {
        int32_t size;
        uint32_t stamp;
        Text expected;
    };
    // The size and the stamp are added as signed 32-bit values and printed in decimal. 100 +
    // 1479499776 gives 1479499876; 1000 + 2355167232 wraps to -1939799064; 5 + 0xFFFFFFFF, read as
    // -1, gives 4.
    const Case cases[] = {
        {5000, 0, "C:\\t\\setup.exe.5000"},
        {100, DosDateTime(2024, 1, 15, 12, 0), "C:\\t\\setup.exe.1479499876"},
        // Dates from 2044 on have the high bit set: the sum is negative.
        {1000, DosDateTime(2050, 3, 1, 0, 0), "C:\\t\\setup.exe.-1939799064"},
        // The addition wraps instead of overflowing.
        {2147483647, 1, "C:\\t\\setup.exe.-2147483648"},
        {5, 0xFFFFFFFF, "C:\\t\\setup.exe.4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(PartialFileName("C:\\t\\setup.exe", c.size, c.stamp), c.expected);
    }
    // The mask is the target plus ".*", which also matches names that are not partials;
    // IsPartialFileNameOf below tells them apart.
    EXPECT_EQ(StalePartialMask("C:\\t\\setup.exe"), "C:\\t\\setup.exe.*");
}

TEST(HttpPartialFile, StaleFilesAreOnlyThoseOfThePartialForm) {
    struct Case {
        Text name;
        bool stale;
    };
    // Only the target name compared without regard to case, a dot and a decimal number with an
    // optional minus count. A bare sign, letters, a second dot, no number or no dot all fail.
    const Case cases[] = {
        {"setup.exe.5000", true},
        {"SETUP.EXE.-1939799064", true},
        // What the Windows mask "setup.exe.*" also finds.
        {"setup.exe", false},
        {"setup.exe.", false},
        {"setup.exe.config", false},
        {"setup.exe.-", false},
        {"setup.exe.12a", false},
        {"setup.exe.1.2", false},
        {"setup.exe5000", false},
        {"other.exe.5000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsPartialFileNameOf(c.name, "setup.exe"), c.stale);
    }
}

TEST(HttpPartialFile, OnlyAShorterNonEmptyFileIsResumed) {
    struct Case {
        bool exists;
        int64_t partialSize, size;
        PartialStart expected;
    };
    // Resume needs an existing file of 1 to size - 1 bytes; exactly size bytes is already
    // complete, and no file starts fresh.
    const Case cases[] = {
        {false, 0, 5000, PartialStart::Fresh},
        {true, 1, 5000, PartialStart::Resume},
        {true, 4999, 5000, PartialStart::Resume},
        {true, 5000, 5000, PartialStart::Complete},
        // An empty file has nothing to keep; a longer one is not this file.
        {true, 0, 5000, PartialStart::Restart},
        {true, 5001, 5000, PartialStart::Restart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IntToText(c.partialSize));
        EXPECT_EQ(ChoosePartialStart(c.exists, c.partialSize, c.size), c.expected);
    }
}

TEST(HttpDownloadProgress, StepIsATenthWithinOneByteAndTenKiB) {
    struct Case {
        int64_t size, expected;
    };
    // The step is a tenth of the size rounded down, kept between 1 and 10240: 99 gives 9, and
    // 102419 gives 10241, capped to 10240.
    const Case cases[] = {
        {1, 1},          {9, 1},           {10, 1},
        {99, 9},         {5000, 500},      {102400, 10240},
        {102419, 10240}, {1000000, 10240}, {2147483647, 10240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(DownloadChunkSize(c.size), c.expected);
    }
}

TEST(HttpDownloadProgress, RoundingTakesHalvesToEven) {
    struct Case {
        int64_t numerator, denominator, expected;
    };
    // Halves go to the even neighbour: 3/2 and 5/2 both give 2, 7/2 gives 4, 21/2 gives 10 and
    // 23/2 gives 12; other fractions go to the nearest whole number.
    const Case cases[] = {
        {0, 3, 0}, {1, 2, 0}, {3, 2, 2},   {5, 2, 2},   {7, 2, 4},
        {4, 3, 1}, {5, 3, 2}, {21, 2, 10}, {23, 2, 12}, {97656, 1, 97656},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IntToText(c.numerator) + "/" + IntToText(c.denominator));
        EXPECT_EQ(RoundHalfEven(c.numerator, c.denominator), c.expected);
    }
}

// Reads a whole transfer from `done` in reads of `readSize` bytes and
// returns where the bar ends; `steps` counts the steps taken.
int FinalBarPosition(int64_t size, int64_t done, int64_t readSize, int64_t* steps = nullptr) {
    // Starting from the position of a resumed transfer makes the return value where the bar ends,
    // not just the steps taken.
    DownloadProgress progress = StartDownloadProgress(size, done, DownloadChunkSize(size));
    int64_t position = progress.position;
    int64_t taken = 0;
    for (int64_t at = done; at < size;) {
        // The last read is cut to the size, so no bytes past the end are ever reported.
        at = at + readSize < size ? at + readSize : size;
        taken += AdvanceDownloadProgress(progress, at);
    }
    if (steps) *steps = taken;
    return int(position + taken);
}

TEST(HttpDownloadProgress, BarStepsByBytesWhateverTheReads) {
    struct Case {
        int64_t size, steps;
    };
    // As many steps as reads of one step's bytes each: the last, short
    // piece counts as one.
    const Case cases[] = {
        {7, 7},
        {5000, 10},
        {200000, 20},
        {1000000, 98},
        {3 * 1048576, 308},
        // 65,535 pieces and more: one step per two, then per three.
        {65535 * 10240, 32767},
        {2000000000, 65104},
    };
    for (const Case& c : cases) {
        // Every read size, from one byte to the whole file, must give the same count. For example,
        // 1000000 bytes are 97 full 10240-byte pieces plus a short one, 98 steps.
        for (const int64_t readSize : {int64_t(1), int64_t(10240), int64_t(262144), c.size}) {
            // Byte-at-a-time reads are left out for the three sizes above 1000000 bytes, which run
            // only with the other read sizes.
            if (readSize == 1 && c.size > 1000000) continue;
            SCOPED_TRACE(IntToText(c.size) + " in reads of " + IntToText(readSize));
            int64_t steps = 0;
            FinalBarPosition(c.size, 0, readSize, &steps);
            EXPECT_EQ(steps, c.steps);
        }
    }
}

TEST(HttpDownloadProgress, StepsComeEvenlyAsTheBytesArrive) {
    // 200000 bytes give a 10240-byte step: 19 whole pieces and a short last one of 5440 bytes, 20
    // steps in all.
    DownloadProgress progress = StartDownloadProgress(200000, 0, DownloadChunkSize(200000));
    // Within the first piece nothing; each whole piece one step.
    EXPECT_EQ(AdvanceDownloadProgress(progress, 10239), 0);
    EXPECT_EQ(AdvanceDownloadProgress(progress, 10240), 1);
    // 51207 bytes make five whole pieces; one was counted already, so four more.
    EXPECT_EQ(AdvanceDownloadProgress(progress, 10240 * 5 + 7), 4);
    // 51209 bytes are still inside the sixth piece, so no step is taken.
    EXPECT_EQ(AdvanceDownloadProgress(progress, 10240 * 5 + 9), 0);
    // The end brings the last, short piece along.
    EXPECT_EQ(AdvanceDownloadProgress(progress, 200000), 15);
}

TEST(HttpDownloadReads, GrowWhileQuickAndShrinkWhenSlow) {
    struct Case {
        uint32_t size, elapsedMs, next;
    };
    // The size doubles while a read takes less than kQuickReadMs, up to kMaxReadSize. It halves by
    // integer division once a read takes longer than kSlowReadMs, down to kMinReadSize. At exactly
    // either limit it stays. A 1000 ms read counts as slow here.
    const Case cases[] = {
        {kMinReadSize, 0, 2 * kMinReadSize},
        {kMinReadSize, kQuickReadMs - 1, 2 * kMinReadSize},
        {kMinReadSize, kQuickReadMs, kMinReadSize},
        {kMaxReadSize / 2, 0, kMaxReadSize},
        {kMaxReadSize / 2 + 1, 0, kMaxReadSize},
        {kMaxReadSize, 0, kMaxReadSize},
        {kMaxReadSize, kSlowReadMs, kMaxReadSize},
        {kMaxReadSize, kSlowReadMs + 1, kMaxReadSize / 2},
        {2 * kMinReadSize + 1, 1000, (2 * kMinReadSize + 1) / 2},
        {2 * kMinReadSize, 1000, kMinReadSize},
        {kMinReadSize, 60000, kMinReadSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IntToText(c.size) + " in " + IntToText(c.elapsedMs) + " ms");
        EXPECT_EQ(NextReadSize(c.size, c.elapsedMs), c.next);
    }
}

TEST(HttpDownloadProgress, RangeFitsTheBarAndAFullTransferFillsIt) {
    struct Case {
        int64_t size, done;
        int high, position;
        int64_t chunksPerStep;
    };
    // high is the bar's range, position is where a resumed transfer starts, and chunksPerStep
    // grows so that high stays within kMaxBarSteps. The resumed cases show the rounding: 2750 of
    // 5000 bytes are 5.5 chunks of 500 and start at 6, and 2250 are 4.5 chunks and start at 4.
    const Case cases[] = {
        {5000, 0, 11, 0, 1},
        {1000000, 0, 99, 0, 1},
        // Fewer than 10 bytes: one byte per read, no division by zero.
        {9, 0, 10, 0, 1},
        {1, 0, 2, 0, 1},
        // 10.5 chunks round down to 10, the even neighbour.
        {21, 0, 11, 0, 1},
        // A resumed transfer starts advanced by the resumed share.
        {5000, 2750, 11, 6, 1},
        {5000, 2250, 11, 4, 1},
        // 65,535 steps still fit; one more halves the steps.
        {65534 * 10240, 0, 65535, 0, 1},
        {65535 * 10240, 0, 32768, 0, 2},
        {2000000000, 0, 65105, 0, 3},
        {2000000000, 1000000000, 65105, 32552, 3},
        {2147483647, 0, 52429, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(IntToText(c.size) + " from " + IntToText(c.done));
        const DownloadProgress progress =
            StartDownloadProgress(c.size, c.done, DownloadChunkSize(c.size));
        EXPECT_EQ(progress.high, c.high);
        EXPECT_EQ(progress.position, c.position);
        EXPECT_EQ(progress.chunksPerStep, c.chunksPerStep);
        EXPECT_LE(progress.high, kMaxBarSteps);
        // The bar ends within a step of its end and never runs past it.
        const int end = FinalBarPosition(c.size, c.done, 10240);
        EXPECT_LE(end, progress.high);
        EXPECT_GE(end, progress.high - 1);
    }
}

TEST(DownloadRate, PushSampleShiftsAndReportsSumOrDifference) {
    // The expected values fit a window of the last five pushes. After 60 it holds 20 to 60,
    // summing to 200. The difference is the newest minus the oldest, 60 - 20 = 40, with unfilled
    // slots counting as 0 at first.
    SampleWindow window;
    struct Step {
        uint32_t value;
        int64_t sum, difference;
    };
    // Each push is applied to one copy for the sum and one for the difference,
    // which shift alike.
    const Step steps[] = {
        {10, 10, 10}, {20, 30, 20}, {30, 60, 30}, {40, 100, 40}, {50, 150, 40}, {60, 200, 40},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        SampleWindow forDifference = window;
        EXPECT_EQ(PushSample(window, step.value, true), step.sum);
        EXPECT_EQ(PushSample(forDifference, step.value, false), step.difference);
    }
    // Tick counts wrap after 49.7 days; the difference stays right.
    SampleWindow ticks;
    for (uint32_t& slot : ticks.slots)
        slot = 0xFFFFFF00;
    // The subtraction is unsigned and wraps: 0x100 - 0xFFFFFF00 is 0x200 modulo 2^32.
    EXPECT_EQ(PushSample(ticks, 0x100, false), 0x200);
}

TEST(DownloadRate, TextShowsBytesAndTheRateOfTheLastFiveSteps) {
    // The rate is bytes per second in units of 1024 with two decimals. At 1100, 1024 bytes in 100
    // ms give 10240 bytes per second, 10.00. At 1500 the window holds five pushes of 1024, 5120
    // bytes, over 1500 - 1100 = 400 ms, giving 12800 bytes per second, 12.50.
    RateWindows windows;
    // Right after a reset no time has passed: no rate, three blanks at the end.
    EXPECT_EQ(FormatProgressAt(windows, true, 102400, 0, 0, 1000), "0/102400 Bytes   ");
    struct Step {
        uint32_t now;
        int64_t done;
        Text expected;
    };
    const Step steps[] = {
        {1100, 1024, "1024/102400 Bytes   10.00 KB/Sec"},
        {1200, 2048, "2048/102400 Bytes   10.00 KB/Sec"},
        {1300, 3072, "3072/102400 Bytes   10.00 KB/Sec"},
        {1400, 4096, "4096/102400 Bytes   10.00 KB/Sec"},
        // From here the window holds five steps over 400 ms.
        {1500, 5120, "5120/102400 Bytes   12.50 KB/Sec"},
        {1600, 6144, "6144/102400 Bytes   12.50 KB/Sec"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        EXPECT_EQ(FormatProgressAt(windows, false, 102400, step.done, 1024, step.now),
                  step.expected);
    }
    // A reset forgets the earlier steps.
    EXPECT_EQ(FormatProgressAt(windows, true, 102400, 6144, 0, 9000), "6144/102400 Bytes   ");
    // After the reset at 9000, 5120 bytes by 9400 give 5120 over 400 ms, 12.50, with nothing left
    // of the steps before.
    EXPECT_EQ(FormatProgressAt(windows, false, 102400, 11264, 5120, 9400),
              "11264/102400 Bytes   12.50 KB/Sec");
}

TEST(DownloadRate, RateHasExactlyTwoDecimals) {
    struct Case {
        uint32_t bytes, elapsedMs;
        Text rate;
    };
    // 1000 bytes in 3000 ms are 0.3255 KB/Sec, shown as 0.33; 1075 bytes in 1000 ms are 1.0498,
    // shown as 1.05; 51200 bytes in 1 ms give 50000.00.
    const Case cases[] = {
        {1000, 3000, "0.33"}, {0, 500, "0.00"},       {1024, 1000, "1.00"},
        {1075, 1000, "1.05"}, {51200, 1, "50000.00"}, {10240, 1000, "10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        RateWindows windows;
        // The reset call at 5000 ms fixes the start, so the next call's elapsed time is exactly
        // c.elapsedMs; the 7 and 100 only fill the byte counts in the text.
        FormatProgressAt(windows, true, 100, 0, 0, 5000);
        EXPECT_EQ(FormatProgressAt(windows, false, 100, 7, c.bytes, 5000 + c.elapsedMs),
                  "7/100 Bytes   " + c.rate + " KB/Sec");
    }
}

TEST(Http404Page, HtmlPagesGiveThe404Text) {
    const Text url = "http://127.0.0.1:8080/setup.exe";
    const Text notFound = "<B>404 File Not Found...</B><P><P>URL:  http://127.0.0.1:8080/setup.exe"
                          ".<P><P>Please make sure the file is available and access is allowed "
                          "to this file.";
    EXPECT_EQ(PageNotFoundError(url), notFound);
    struct Case {
        const char* name;
        Text content;
        bool isPage;
    };
    // A page needs <html>, <head> and a closed <title> in that order, in upper or lower case, or
    // just a closed title containing 404. The tags must match exactly, so an html tag with
    // attributes fails. NUL bytes before the tags do not stop the search.
    const Case cases[] = {
        {"lower-case html head title",
         "<html><head><title>Not here</title></head><body>x</body></html>", true},
        {"404 in the title alone", "<TITLE>Error 404</TITLE>", true},
        {"404 in a title after other text", "MZ garbage <title>404 Not Found</title>", true},
        {"404 only before the title, no head", "404 <TITLE>Oops</TITLE>", false},
        {"head before html", "<HEAD><HTML><TITLE>x</TITLE>", false},
        {"no closing title", "<HTML><HEAD><TITLE>x", false},
        {"html tag with attributes", "<html lang=\"en\"><head><title>x</title>", false},
        {"binary with NULs before a page", Text("\0\x01MZ\0", 5) + "<HTML><HEAD><TITLE>a</TITLE>",
         true},
        {"binary file", Text("MZ\x90\0\x03\0\0\0", 8), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A page replaces whatever error came before with the 404 text; anything else gives back
        // the previous error unchanged.
        EXPECT_EQ(Check404Content(c.content, url, "Bad Secret Token!"),
                  c.isPage ? notFound : "Bad Secret Token!");
    }
    // Without a previous error a file that is no page stays a success.
    EXPECT_EQ(Check404Content("PK\x03\x04", url, ""), "");
}

TEST(HttpDownloadErrors, TextsOfTheFailureTable) {
    const Text url = "http://127.0.0.1/a.exe";
    EXPECT_EQ(WinINetUnavailableError(), "Unable to initialize \"WinINet.dll\"");
    EXPECT_EQ(ConnectionError(url),
              "Unable to open Internet Connection <P>URL: http://127.0.0.1/a.exe");
    EXPECT_EQ(FileNotFoundError(url), "http://127.0.0.1/a.exe<P><P>File Not Found !");
    EXPECT_EQ(DownloadAbortedError(), "Download Aborted");
    EXPECT_EQ(DownloadStalledError(url),
              "Download Stopped: nothing came for 60 seconds.<P>URL: http://127.0.0.1/a.exe"
              "<P><P>Run Setup again to continue the download.");
}

TEST(HttpDownloadRequest, FlagsAndRangeHeader) {
    // From the server, never into the cache, into memory and into a file.
    EXPECT_EQ(kDownloadOpenFlags, 0x84000000u);
    // The offset is written whole with an open end, as a 64-bit value, since 3000000000 does not
    // fit a signed 32-bit int.
    EXPECT_EQ(RangeHeader(2500), "Range: bytes=2500-\r\n");
    EXPECT_EQ(RangeHeader(3000000000LL), "Range: bytes=3000000000-\r\n");
}

TEST(HttpDownloadRequest, ContentRangeParsing) {
    struct Case {
        Text header;
        bool valid;
        int64_t first, last, total;
    };
    // A valid header is "bytes first-last/total" with first <= last < total, the unit as "bytes"
    // or "Bytes", and blanks allowed around each part. A star, a reversed or overlong range, "="
    // after the unit, trailing text, a sign or a total too long to hold all fail.
    const Case cases[] = {
        {"bytes 2500-4999/5000", true, 2500, 4999, 5000},
        {"Bytes 0-0/1", true, 0, 0, 1},
        {"  bytes  10 - 19 / 20 ", true, 10, 19, 20},
        {"bytes */5000", false, 0, 0, 0},
        {"bytes 2500-4999/*", false, 0, 0, 0},
        {"bytes 4999-2500/5000", false, 0, 0, 0},
        {"bytes 2500-5000/5000", false, 0, 0, 0},
        {"bytes=2500-4999/5000", false, 0, 0, 0},
        {"items 1-2/3", false, 0, 0, 0},
        {"bytes 2500-4999/5000x", false, 0, 0, 0},
        {"bytes -1-4999/5000", false, 0, 0, 0},
        {"bytes 1-2/1234567890123456789012", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        ContentRange range;
        // ASSERT stops a case whose validity is wrong before its fields are read; invalid cases
        // have no fields to check.
        ASSERT_EQ(ParseContentRange(c.header, range), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(range.first, c.first);
        EXPECT_EQ(range.last, c.last);
        EXPECT_EQ(range.total, c.total);
    }
}

TEST(HttpDownloadRequest, OnlyAnExactContinuationIsAppended) {
    const uint32_t stamp = DosDateTime(2024, 1, 15, 12, 0);
    struct Case {
        const char* name;
        RangedAnswer answer;
        bool continues;
    };
    // Appending needs status 206 and a range running exactly from the partial's 2500 bytes to the
    // last byte of the 5000-byte file, with that total. The stamp must match, though an answer
    // with stamp 0 passes.
    const Case cases[] = {
        {"206 from the partial end", {206, "bytes 2500-4999/5000", stamp}, true},
        {"206 naming no date", {206, "bytes 2500-4999/5000", 0}, true},
        {"server ignored the range", {200, "", stamp}, false},
        {"200 with a stray Content-Range", {200, "bytes 2500-4999/5000", stamp}, false},
        {"range not satisfiable", {416, "bytes */5000", stamp}, false},
        {"206 from another offset", {206, "bytes 2000-4999/5000", stamp}, false},
        {"206 stopping short", {206, "bytes 2500-3999/5000", stamp}, false},
        {"206 of a longer file", {206, "bytes 2500-5999/6000", stamp}, false},
        {"206 of a newer file", {206, "bytes 2500-4999/5000", stamp + 1}, false},
        {"206 without Content-Range", {206, "", stamp}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContinuesPartialFile(c.answer, 2500, 5000, stamp), c.continues);
    }
}

TEST(HttpDownloadRequest, ARangedFirstRequestResumesOnlyTheFileThePartialWasBegunWith) {
    const uint32_t stamp = DosDateTime(2024, 1, 15, 12, 0);
    const Text target = "C:\\Temp\\full.exe";
    // The partial is named from size 5000 and the stamp. An answer whose total or stamp differs is
    // refused, including stamp 0 against this dated name; the same name in another case is
    // accepted.
    const Text partial = PartialFileName(target, 5000, stamp);
    struct Case {
        const char* name;
        RangedAnswer answer;
        Text partialPath;
        bool resumes;
    };
    // A total of 2147483649 cannot be held in the int32_t size, so that answer is refused even
    // though it starts at 2500.
    const Case cases[] = {
        {"the rest of the same file", {206, "bytes 2500-4999/5000", stamp}, partial, true},
        {"name in other case",
         {206, "bytes 2500-4999/5000", stamp},
         "c:\\temp\\FULL.EXE" + partial.substr(target.size()),
         true},
        {"the file grew", {206, "bytes 2500-5999/6000", stamp}, partial, false},
        {"a newer file", {206, "bytes 2500-4999/5000", stamp + 1}, partial, false},
        {"no date now, a date then", {206, "bytes 2500-4999/5000", 0}, partial, false},
        {"another offset", {206, "bytes 2400-4999/5000", stamp}, partial, false},
        {"whole answer", {200, "", stamp}, partial, false},
        {"beyond 2^31", {206, "bytes 2500-2147483648/2147483649", stamp}, partial, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // size starts at -1, so the test sees that it is written, with the total 5000, only when
        // the answer resumes.
        int32_t size = -1;
        EXPECT_EQ(ResumesPartialFile(c.answer, 2500, target, c.partialPath, size), c.resumes);
        EXPECT_EQ(size, c.resumes ? 5000 : -1);
    }
}

TEST(HttpDownloadRequest, ARangeBeyondTheEndCompletesOnlyAWholePartialFile) {
    const uint32_t stamp = DosDateTime(2024, 1, 15, 12, 0);
    const Text target = "C:\\Temp\\full.exe";
    const Text partial = PartialFileName(target, 5000, stamp);
    struct Case {
        const char* name;
        RangedAnswer answer;
        int64_t offset;
        bool complete;
    };
    const Case cases[] = {
        {"the whole file is there", {416, "bytes */5000", stamp}, 5000, true},
        {"blanks around", {416, " bytes  * / 5000 ", stamp}, 5000, true},
        {"the file shrank", {416, "bytes */4000", stamp}, 5000, false},
        {"a newer file", {416, "bytes */5000", stamp + 1}, 5000, false},
        {"no total", {416, "", stamp}, 5000, false},
        {"a range, not a refusal", {206, "bytes */5000", stamp}, 5000, false},
        {"total after the star missing", {416, "bytes */", stamp}, 5000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompletesPartialFile(c.answer, c.offset, target, partial), c.complete);
    }
}

TEST(HttpDownloadRequest, TheSizeQueryReadsTheTotalOfItsOneByteRange) {
    // With status 206 the size is the total after the slash, and the passed length is ignored; any
    // other status returns the passed length as it is, even -1 or a 404's. An unknown total, or
    // one of 2^31 or more, gives -1.
    EXPECT_EQ(AnnouncedSize(206, "bytes 0-0/40236477", 1), 40236477);
    // A server that ignores ranges announces the whole file.
    EXPECT_EQ(AnnouncedSize(200, "", 5000), 5000);
    EXPECT_EQ(AnnouncedSize(200, "", -1), -1);
    EXPECT_EQ(AnnouncedSize(206, "bytes 0-0/*", 1), -1);
    EXPECT_EQ(AnnouncedSize(206, "bytes 0-0/2147483648", 1), -1);
    EXPECT_EQ(AnnouncedSize(404, "", 120), 120);
}

} // namespace
} // namespace zelkor
