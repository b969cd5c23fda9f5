#include "util/path_calls.h"

#include <gtest/gtest.h>

namespace zelkor {
namespace {

TEST(PathCallsTest, LongPathFormOnlyBeyondThePlainLimit) {
    const Text folder = "C:\\" + Text(240, 'a');
    const Text atLimit = folder + "\\bcde"; // 248 bytes: a folder the plain form refuses
    ASSERT_EQ(atLimit.size(), 248u);
    struct Case {
        Text path, expected;
    };
    const Case cases[] = {
        {"C:\\short\\path.txt", "C:\\short\\path.txt"},
        {folder + "\\bcd", folder + "\\bcd"},
        {atLimit, "\\\\?\\" + atLimit},
        // Slashes are no separators in the long form.
        {"C:/" + Text(250, 'b') + "/x", "\\\\?\\C:\\" + Text(250, 'b') + "\\x"},
        // Relative and network paths stay as they are.
        {Text(300, 'r'), Text(300, 'r')},
        {"\\\\server\\share\\" + Text(300, 's'), "\\\\server\\share\\" + Text(300, 's')},
        {"\\\\?\\C:\\" + Text(300, 'p'), "\\\\?\\C:\\" + Text(300, 'p')},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LongPathForm(c.path), c.expected) << c.path.substr(0, 20);
}

} // namespace
} // namespace zelkor
