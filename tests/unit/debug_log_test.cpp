/*
 * Checks the debug-log helpers: a log line is the process id, then the prefix, then the text, and
 * the log file sits beside the program as X_ plus its name with .log.
 */
#include <gtest/gtest.h>

#include "util/debug_log.h"

namespace zelkor {
namespace {

TEST(DebugLogLine, HasProcessIdPrefixAndText) {
    EXPECT_EQ(DebugLogLine(5678, "   ", "hello"), "5678   hello");
    // A long id that is not cut, the resident copy's prefix, no text.
    EXPECT_EQ(DebugLogLine(1234567, " X ", ""), "1234567 X ");
}

TEST(DebugLogFileName, IsXPrefixedLogBesideTheProgram) {
    // An existing X_ prefix is kept only when its case matches, and only the last extension is
    // replaced.
    const struct {
        const char* program;
        const char* log;
    } cases[] = {
        {"C:\\Dl\\setup.exe", "C:\\Dl\\X_setup.log"},
        {"C:\\Dl\\X_setup.exe", "C:\\Dl\\X_setup.log"},
        {"C:\\Dl\\x_setup.exe", "C:\\Dl\\X_x_setup.log"},
        {"C:\\Dl\\setup", "C:\\Dl\\X_setup.log"},
        {"C:\\Dl\\setup.old.exe", "C:\\Dl\\X_setup.old.log"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DebugLogFileNameFor(c.program), c.log) << c.program;
}

} // namespace
} // namespace zelkor
