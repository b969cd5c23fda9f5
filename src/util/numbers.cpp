/*
 * Keeps 64-bit values in bounds, reads digit texts in any radix up to 16, and turns numbers into
 * the texts the program shows. ParseRadix takes its digits from kRadixDigits, HexToInt64 feeds it
 * after dropping a "0x" prefix, and FormatMegabytes chooses the decimals that FormatDecimals then
 * writes.
 */
#include "util/numbers.h"

namespace zelkor {
namespace {

// Linear search through kRadixDigits, so lower-case letters give -1; ParseRadix upper-cases first.
int DigitValue(char c) {
    for (int i = 0; kRadixDigits[i] != '\0'; ++i)
        if (kRadixDigits[i] == c) return i;
    return -1;
}

} // namespace

int64_t Min64(int64_t a, int64_t b) {
    return a < b ? a : b;
}

int64_t Max64(int64_t a, int64_t b) {
    return a > b ? a : b;
}

int64_t EnsureRange64(int64_t value, int64_t low, int64_t high) {
    if (value < low) value = low;
    if (value > high) value = high;
    return value;
}

Text ZeroPad(int32_t n, int width) {
    return PadLeft(IntToText(n), width, '0');
}

int64_t ParseRadix(const Text& text, int base) {
    const Text digits = UpperCaseAscii(TrimControl(text));
    // Two's complement wrap-around without signed overflow.
    uint64_t result = 0;
    uint64_t weight = 1;
    // Reads digits from the right while the weight grows by `base` each step: "1F" in base 16
    // gives 15*1 + 1*16 = 31.
    for (size_t i = digits.size(); i > 0; --i) {
        result += static_cast<uint64_t>(static_cast<int64_t>(DigitValue(digits[i - 1]))) * weight;
        weight *= static_cast<uint64_t>(static_cast<int64_t>(base));
    }
    return static_cast<int64_t>(result);
}

int64_t HexToInt64(const Text& text) {
    const bool prefixed = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    return ParseRadix(prefixed ? text.substr(2) : text, 16);
}

Text BoolToText(bool value) {
    return value ? kTrueText : kFalseText;
}

Text FormatDecimals(double value, int decimals) {
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    // Adding 0.5 before truncation rounds half up: 1.25 with 1 decimal gives 12.5 + 0.5 = 13,
    // written "1.3".
    const int64_t scaled = int64_t(value * double(scale) + 0.5);
    return FillText("%.%", IntToText(scaled / scale),
                    PadLeft(IntToText(scaled % scale), decimals, '0'));
}

Text FormatMegabytes(double bytes) {
    double value = bytes < 0 ? 0 : bytes;
    if (value != 0) value /= 1048576.0;
    // 5242880 bytes give 5.0 megabytes, which is under 10 and at least 1, so "5.00".
    return FormatDecimals(value, value > 10 ? 1 : value >= 1 ? 2 : 3);
}

} // namespace zelkor
