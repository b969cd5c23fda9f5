/*
 * Prepares platform error texts for display: trailing blanks and line breaks are cut, and codes
 * with the high bit set get a fixed message.
 */
#include "util/error_text.h"

namespace zelkor {
namespace {

constexpr char kNoErrorText[] = "The system error message could not be read.";

} // namespace

Text ErrorTextFor(uint32_t code, const Text& platformText) {
    if (code & 0x80000000u) return kNoErrorText;
    size_t length = platformText.size();
    // Bytes are compared unsigned, so characters above 127 never count as blanks; "Access is
    // denied.\r\n" loses only its line break.
    while (length > 0 && static_cast<unsigned char>(platformText[length - 1]) <= ' ')
        --length;
    return platformText.substr(0, length);
}

Text WithoutClosingStop(const Text& text) {
    size_t length = text.size();
    // Dots and blanks are stripped together in any mix: "Done. .\n" gives "Done".
    while (length > 0 && (text[length - 1] == '.' || uint8_t(text[length - 1]) <= ' '))
        --length;
    return text.substr(0, length);
}

} // namespace zelkor
