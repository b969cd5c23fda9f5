#include <gtest/gtest.h>

#include "stub/log_text.h"

namespace zelkor {
namespace {

TEST(FillPattern, EachPercentTakesTheNextTextInOrder) {
    const Text path = "C:\\A\\X_app.exe";
    const Text empty;
    const Text percent = "50%";
    const Text* const two[] = {&path, &percent};
    const Text* const one[] = {&empty};
    const struct {
        const char* pattern;
        const Text* const* texts;
        int count;
        const char* line;
    } cases[] = {
        {"WinExec: %", two, 1, "WinExec: C:\\A\\X_app.exe"},
        {"to: % - :%:", two, 2, "to: C:\\A\\X_app.exe - :50%:"},
        // A '%' inside a text is not taken for another place.
        {"%%", two, 2, "C:\\A\\X_app.exe50%"},
        {"(%)", one, 1, "()"},
        // More places than texts: the rest stay.
        {"% and %", one, 1, " and %"},
        {"no place", two, 2, "no place"},
        {"", nullptr, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillPattern(c.pattern, c.texts, c.count), c.line) << c.pattern;
}

} // namespace
} // namespace zelkor
