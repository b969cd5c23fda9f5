/*
 * Tests two parsing helpers of block headers. NameEscapesFolder decides whether an entry's name
 * could reach outside the destination folder. ParseStamp reads a file's time as a decimal that
 * must fit 32 bits.
 */
#include <gtest/gtest.h>

#include "package/block_header.h"

namespace zelkor {
namespace {

// ".." only escapes as a whole part: "a..b" stays, but "...", ". .", a leading separator, a drive
// or a UNC start escape, while an empty name does not.
TEST(BlockHeader, NamesThatLeaveTheFolder) {
    const struct {
        const char* name;
        bool escapes;
    } cases[] = {
        {"setup.exe", false},
        {"sub\\file.txt", false},
        {"a..b\\c", false},
        {".\\x", false},
        {".hidden", false},
        {"", false},
        {"..", true},
        {"..\\x", true},
        {"a\\..", true},
        {"a/../x", true},
        {"...", true},
        {". .\\x", true},
        {"\\x", true},
        {"/x", true},
        {"\\\\srv\\share", true},
        {"C:\\x", true},
        {"c:x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameEscapesFolder(c.name), c.escapes) << c.name;
}

// Negative numbers wrap into 32 bits (-1 is 0xFFFFFFFF), and anything out of range, blank or with
// stray characters gives 0.
TEST(BlockHeader, StampsAreDecimal32BitNumbers) {
    const struct {
        const char* text;
        uint32_t stamp;
    } cases[] = {
        {"1382295748", 1382295748u},
        {"4294967295", 0xFFFFFFFFu},
        {"-1", 0xFFFFFFFFu},
        {"-2147483648", 0x80000000u},
        {"+7", 7u},
        {"4294967296", 0},
        {"-2147483649", 0},
        {"12x", 0},
        {"", 0},
        {"-", 0},
        {" 5", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseStamp(c.text), c.stamp) << c.text;
}

} // namespace
} // namespace zelkor
