#include "util/trace_file.h"

namespace zelkor {
namespace {

void AppendDigits(Text& out, int value, int digits) {
    Text number = UIntToText(uint32_t(value < 0 ? 0 : value));
    out += PadLeft(number, digits, '0');
}

} // namespace

Text TraceFileLine(const LocalDateTime& when, int milliseconds, const Text& line) {
    Text out;
    AppendDigits(out, when.year, 4);
    out += '-';
    AppendDigits(out, when.month, 2);
    out += '-';
    AppendDigits(out, when.day, 2);
    out += ' ';
    AppendDigits(out, when.hour, 2);
    out += ':';
    AppendDigits(out, when.minute, 2);
    out += ':';
    AppendDigits(out, when.second, 2);
    out += '.';
    AppendDigits(out, milliseconds, 3);
    out += ' ';
    out += line;
    out += "\r\n";
    return out;
}

} // namespace zelkor
