/*
 * Checks which names NameHasDeviceSegment treats as naming a device: any slash- or
 * backslash-separated segment whose part before the first dot, with trailing blanks dropped, is a
 * reserved device name in any letter case.
 */
#include "package/device_names.h"

#include <gtest/gtest.h>

namespace zelkor {
namespace {

TEST(DeviceNames, AnySegmentNamingADeviceIsOne) {
    // COM and LPT count only with one following character from a fixed set, which includes some
    // single high bytes but not every one, so COM0, COM10 and a bare LPT are not devices.
    const struct {
        const char* name;
        bool device;
    } cases[] = {
        {"CON", true},
        {"con", true},
        {"Nul.txt", true},
        {"aux.tar.gz", true},
        {"PRN ", true},
        {"PRN .log", true},
        {"sub\\COM1", true},
        {"lpt9\\readme.txt", true},
        {"a/b/com5.dat", true},
        {"CONIN$", true},
        {"conout$.x", true},
        {"COM\xB9", true},
        {"LPT\xB3.txt", true},
        {"setup.exe", false},
        {"", false},
        {"CONFIG.SYS", false},
        {"console\\x", false},
        {"icon.ico", false},
        {"COM0", false},
        {"COM10", false},
        {"LPT", false},
        {"NULL", false},
        {"my con.txt", false},
        {".con", false},
        {"x.CON", false},
        {"COM\xB4", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameHasDeviceSegment(c.name), c.device) << c.name;
}

} // namespace
} // namespace zelkor
