/*
 * Tests the layout and input rules of an information panel: how a width and height split into a
 * text area and an optional centred button, which text face is used, and how the button's address
 * is trimmed and filtered.
 */
#include <gtest/gtest.h>

#include "ui/inform_layout.h"

namespace zelkor {
namespace {

TEST(InformLayout, AreasWithAndWithoutButton) {
    // With a button, the text loses 3 pixels of width to its left margin and 43 of height. The 160
    // by 25 button is centred at (354 - 160) / 2 = 97, 33 pixels above the bottom.
    const InformAreas with = InformAreasFor(354, 330, true);
    EXPECT_EQ(with.text.x, 3);
    EXPECT_EQ(with.text.width, 351);
    EXPECT_EQ(with.text.height, 330 - 43);
    EXPECT_EQ(with.button.x, (354 - 160) / 2);
    EXPECT_EQ(with.button.y, 330 - 33);
    EXPECT_EQ(with.button.width, 160);
    EXPECT_EQ(with.button.height, 25);
    EXPECT_EQ(InformAreasFor(354, 330, false).text.height, 330);
}

TEST(InformLayout, TextFaceAndAddress) {
    EXPECT_EQ(InformTextFace(""), "Verdana");
    // Only an empty name or "Tahoma" in exactly that case becomes Verdana.
    EXPECT_EQ(InformTextFace("Tahoma"), "Verdana");
    EXPECT_EQ(InformTextFace("tahoma"), "tahoma");
    EXPECT_EQ(InformTextFace("Arial"), "Arial");
    EXPECT_EQ(TrimAddress(" \t http://h/buy\r\n"), "http://h/buy");
    // Control characters are trimmed like blanks.
    EXPECT_EQ(TrimAddress(" \x01 "), "");
}

TEST(InformLayout, OnlyWebAddressesReachTheButton) {
    const struct {
        const char* address;
        const char* opened;
    } cases[] = {
        {" http://h/buy ", "http://h/buy"},
        {"HTTPS://h/buy", "HTTPS://h/buy"},
        {"C:\\Windows\\notepad.exe", ""},
        {"file:///c:/windows/notepad.exe", ""},
        {"\\\\server\\share\\run.exe", ""},
        {"javascript:alert(1)", ""},
        {"mailto:a@b", ""},
        {"httpx://h", ""},
        {"http:", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InformButtonAddress(c.address), c.opened) << c.address;
}

} // namespace
} // namespace zelkor
