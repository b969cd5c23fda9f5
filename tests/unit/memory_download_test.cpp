/*
 * Checks the download size cap. MemoryDownloadLimit passes announced sizes up to
 * kMaxMemoryDownload and returns -1 above it. AppendWithinLimit appends only up to the limit and
 * returns false once it cuts or refuses bytes.
 */
#include "net/memory_download.h"

#include <gtest/gtest.h>

namespace zelkor {
namespace {

TEST(MemoryDownload, AnnouncedSizesAboveTheMaximumAreRefused) {
    EXPECT_EQ(MemoryDownloadLimit(1), 1);
    EXPECT_EQ(MemoryDownloadLimit(kMaxMemoryDownload), kMaxMemoryDownload);
    EXPECT_EQ(MemoryDownloadLimit(kMaxMemoryDownload + 1), -1);
    EXPECT_EQ(MemoryDownloadLimit(0x7FFFFFFF), -1);
}

TEST(MemoryDownload, ABodyLongerThanAnnouncedIsCutAtTheLimit) {
    Text content;
    EXPECT_TRUE(AppendWithinLimit(content, "abcd", 4, 10));
    EXPECT_TRUE(AppendWithinLimit(content, "efghij", 6, 10));
    EXPECT_EQ(content, "abcdefghij");
    EXPECT_FALSE(AppendWithinLimit(content, "k", 1, 10));
    EXPECT_EQ(content, "abcdefghij");

    Text overflowing = "ab";
    // With 2 bytes held and a limit of 4, only "cd" of "cdef" fits. The content becomes "abcd" and
    // the call reports false.
    EXPECT_FALSE(AppendWithinLimit(overflowing, "cdef", 4, 4));
    EXPECT_EQ(overflowing, "abcd");
    // Content already past a limit (never made so here) gains nothing.
    Text past = "abcdef";
    EXPECT_FALSE(AppendWithinLimit(past, "g", 1, 3));
    EXPECT_EQ(past, "abcdef");
}

} // namespace
} // namespace zelkor
