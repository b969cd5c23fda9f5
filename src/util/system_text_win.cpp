/*
 * Converts between the program's texts and UTF-16 at the Win32 edge: the internal code page is
 * UTF-8 or the ANSI page according to UsesWideCalls, and texts in other code pages pass through
 * UTF-16 on their way in.
 */
#include "util/system_text.h"

#include <windows.h>

namespace zelkor {
namespace {

Text WideUnits(const Text& text, unsigned codePage) {
    // A count of 0, from an empty text or a failed conversion, leaves only the terminator, so
    // Units() still gives an empty wide string.
    const int count = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    Text units(size_t(count > 0 ? count : 0) * sizeof(wchar_t), '\0');
    if (count > 0)
        MultiByteToWideChar(codePage, 0, text.data(), int(text.size()),
                            reinterpret_cast<wchar_t*>(&units[0]), count);
    // The text's own terminator gives one byte; the second makes a wide one.
    units.push_back('\0');
    return units;
}

} // namespace

bool UsesWideCalls() {
    // GetVersion sets its high bit on the 95 family.
    return (GetVersion() & 0x80000000u) == 0;
}

unsigned InternalCodePage() {
    return UsesWideCalls() ? CP_UTF8 : CP_ACP;
}

int WideLength(const wchar_t* units) {
    int count = 0;
    while (units[count])
        ++count;
    return count;
}

Text TextFromWide(const wchar_t* units, int count) {
    if (count < 0) count = WideLength(units);
    const unsigned codePage = InternalCodePage();
    const int bytes = WideCharToMultiByte(codePage, 0, units, count, nullptr, 0, nullptr, nullptr);
    Text text(size_t(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(codePage, 0, units, count, &text[0], bytes, nullptr, nullptr);
    return text;
}

Text TextFromCodePage(const Text& text, unsigned codePage) {
    // Same page: the bytes come back unchanged.
    if (codePage == InternalCodePage()) return text;
    const Text units = WideUnits(text, codePage);
    return TextFromWide(reinterpret_cast<const wchar_t*>(units.c_str()),
                        int(units.size() / sizeof(wchar_t)));
}

WideText::WideText(const Text& text) : units_(WideUnits(text, InternalCodePage())) {}

// On the 95 family pointer_ points into the caller's text, which must outlive this object.
SystemText::SystemText(const Text& text)
    : units_(UsesWideCalls() ? WideUnits(text, CP_UTF8) : Text()),
      pointer_(UsesWideCalls() ? units_.c_str() : text.c_str()) {}

} // namespace zelkor
