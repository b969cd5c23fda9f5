/*
 * Checks TraceFileLine, which writes a zero-padded year-month-day time with three-digit
 * milliseconds, one space and the line, then CR LF; an empty line still keeps that space.
 */
#include <gtest/gtest.h>

#include "util/trace_file.h"

namespace zelkor {
namespace {

TEST(TraceFileLine, SortableTimeWithMillisecondsThenTheLine) {
    EXPECT_EQ(TraceFileLine({2026, 3, 4, 5, 6, 7}, 8, "1234 ==== STUB START"),
              "2026-03-04 05:06:07.008 1234 ==== STUB START\r\n");
    EXPECT_EQ(TraceFileLine({2026, 12, 31, 23, 59, 59}, 999, ""), "2026-12-31 23:59:59.999 \r\n");
}

} // namespace
} // namespace zelkor
