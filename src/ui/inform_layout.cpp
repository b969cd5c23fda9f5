/*
 * Computes the inform dialog's text and button rectangles from its client size, picks the text
 * face, and accepts only trimmed http or https addresses for the button.
 */
#include "ui/inform_layout.h"

#include "util/run_ui.h"

namespace zelkor {

InformAreas InformAreasFor(int clientWidth, int clientHeight, bool hasButton) {
    InformAreas areas;
    // For a 400 by 300 client with a button: text at 3, 0, 397 by 257; button at 120, 267, 160 by
    // 25.
    areas.text = {3, 0, clientWidth - 3, hasButton ? clientHeight - kInformBand : clientHeight};
    areas.button = {(clientWidth - 160) / 2, clientHeight - 33, 160, 25};
    return areas;
}

Text InformTextFace(const Text& fontFace) {
    return fontFace.empty() || fontFace == kDefaultFontFace ? Text("Verdana") : fontFace;
}

Text TrimAddress(const Text& address) {
    size_t begin = 0;
    size_t end = address.size();
    while (begin < end && static_cast<unsigned char>(address[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(address[end - 1]) <= 0x20)
        --end;
    return address.substr(begin, end - begin);
}

Text InformButtonAddress(const Text& address) {
    const Text trimmed = TrimAddress(address);
    // "http://" or "https://" in any case; OR 0x20 lowers ASCII letters.
    const char* at = trimmed.c_str();
    // A mismatch, including the terminator of a shorter address, returns at once, so the reads
    // stay inside the string.
    for (const char* scheme = "http"; *scheme; ++scheme, ++at)
        if ((*at | 0x20) != *scheme) return Text();
    if ((*at | 0x20) == 's') ++at;
    return at[0] == ':' && at[1] == '/' && at[2] == '/' ? trimmed : Text();
}

} // namespace zelkor
