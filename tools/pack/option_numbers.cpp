/*
 * Parses unsigned and signed numbers, decimal or 0x-prefixed hex, with exact range checks. All of
 * them go through one digit loop that rejects signs, blanks and any value past a given limit.
 */
#include "option_numbers.h"

namespace zelkor {
namespace {

bool ParseDigits(const std::string& text, uint64_t limit, uint64_t* value) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const uint64_t base = hex ? 16 : 10;
    const size_t first = hex ? 2 : 0;
    // Empty text fails here. "0x" alone is read as decimal, since hex needs more than two
    // characters, and then fails on the 'x'.
    if (text.size() <= first) return false;
    uint64_t v = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        uint64_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint64_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<uint64_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<uint64_t>(c - 'A' + 10);
        } else {
            return false;
        }
        // Checks that v * base + digit stays within limit without overflowing. With limit 255,
        // base 10, v 25 and digit 6, (255 - 6) / 10 = 24, which is less than 25, so 256 is
        // refused.
        if (v > (limit - digit) / base) return false;
        v = v * base + digit;
    }
    *value = v;
    return true;
}

} // namespace

bool ParseU32(const std::string& text, uint32_t* value) {
    uint64_t v = 0;
    if (!ParseDigits(text, 0xFFFFFFFFu, &v)) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

bool ParseU64(const std::string& text, uint64_t* value) {
    return ParseDigits(text, UINT64_MAX, value);
}

bool ParseI64(const std::string& text, int64_t low, int64_t high, int64_t* value) {
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    // INT64_MIN's magnitude is one more than INT64_MAX.
    if (!ParseDigits(negative ? text.substr(1) : text, negative ? 1ull << 63 : INT64_MAX,
                     &magnitude))
        return false;
    // The negation is done in unsigned arithmetic, so a magnitude of 2^63 becomes INT64_MIN
    // without a signed overflow. low and high then narrow the range.
    const int64_t v = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    if (v < low || v > high) return false;
    *value = v;
    return true;
}

} // namespace zelkor
