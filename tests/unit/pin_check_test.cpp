// The web installer's pin on its full installer: the decision, with the
// platform's digest given.
#include <gtest/gtest.h>

#include "trust/pin_check.h"
#include "trust/publication.h"

namespace zelkor {
namespace {

// Each case is judged twice, once by MatchesPin on a digest in hand and once by PinAllows through
// a hashing callback, and the two must give the same answer.
TEST(PinCheck, OnlyThePinnedDigestRuns) {
    // The digest is 2 + 30 = 32 bytes, so its pin is 64 hex digits. The digest `other` differs
    // from it only in the last byte.
    const Text digest = Text("\x00\xAB", 2) + Text(30, '\x5C');
    Text other = digest;
    other[31] = '\x5D';
    const Text pin = BytesToHex(digest);
    ASSERT_EQ(pin.size(), 64u);
    // BytesToHex writes upper case, so this lower-case copy checks that the pin's case does not
    // matter.
    Text lower = pin;
    for (char& c : lower)
        c = char(std::tolower((unsigned char)c));
    const struct {
        const char* name;
        Text pin;
        Text digest;
        bool runs;
    } cases[] = {
        {"the pinned file", pin, digest, true},
        {"a pin in lower case", lower, digest, true},
        {"another file", pin, other, false},
        {"a file the platform could not hash", pin, Text(), false},
        {"a digest of another length", pin, digest + '\0', false},
        {"a pin one byte short", pin.substr(2), digest.substr(1), false},
        {"a pin one byte long", pin + "00", digest + '\0', false},
        {"an odd pin", pin.substr(1), digest, false},
        {"a pin with a space", pin.substr(0, 63) + " ", digest, false},
        {"a pin with a line break", pin.substr(0, 62) + "\r\n", digest, false},
        {"a pin that is no hexadecimal", Text(64, 'G'), digest, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesPin(c.pin, c.digest), c.runs) << c.name;
        // With a pin set, the hashing callback must run exactly once per check, whether the file
        // is accepted or refused.
        int hashed = 0;
        EXPECT_EQ(PinAllows(c.pin,
                            [&] {
                                ++hashed;
                                return c.digest;
                            }),
                  c.runs)
            << c.name;
        EXPECT_EQ(hashed, 1) << c.name;
    }
}

TEST(PinCheck, AnUnpinnedWebInstallerTakesAnyFileUnhashed) {
    // With an empty pin, PinAllows accepts without ever calling the callback, so an unpinned
    // installer hashes nothing.
    bool hashed = false;
    EXPECT_TRUE(PinAllows(Text(), [&] {
        hashed = true;
        return Text();
    }));
    EXPECT_FALSE(hashed);
    // Nothing pinned matches nothing.
    EXPECT_FALSE(MatchesPin(Text(), Text()));
}

} // namespace
} // namespace zelkor
