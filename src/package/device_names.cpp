#include "package/device_names.h"

namespace zelkor {
namespace {

bool IsDeviceBase(const Text& base) {
    static const char* const kPlain[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kPlain)
        if (SameTextIgnoreCase(base, device)) return true;
    if (base.size() != 4) return false;
    const Text port = base.substr(0, 3);
    if (!SameTextIgnoreCase(port, "COM") && !SameTextIgnoreCase(port, "LPT")) return false;
    const unsigned char digit = uint8_t(base[3]);
    // The platform also takes the Latin-1 superscripts 1, 2 and 3 as digits.
    return (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

// The part before the first dot, without the blanks the platform trims.
bool IsDeviceSegment(const Text& name, size_t begin, size_t end) {
    const size_t dot = name.find('.', begin);
    if (dot != Text::npos && dot < end) end = dot;
    while (end > begin && name[end - 1] == ' ')
        --end;
    return IsDeviceBase(name.substr(begin, end - begin));
}

} // namespace

bool NameHasDeviceSegment(const Text& name) {
    size_t begin = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '\\' && name[i] != '/') continue;
        if (IsDeviceSegment(name, begin, i)) return true;
        begin = i + 1;
    }
    return false;
}

} // namespace zelkor
