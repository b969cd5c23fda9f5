#include "util/trace_file.h"

namespace zelkor {

Text TraceFileLine(const LocalDateTime& when, int milliseconds, const Text& line) {
    // One loop over the fields, each with its width and the mark after it.
    const int fields[] = {when.year,   when.month,  when.day,    when.hour,
                          when.minute, when.second, milliseconds};
    static const char kWidths[] = "4222223";
    static const char kMarks[] = "-- ::. ";
    Text out;
    for (int i = 0; i < 7; ++i) {
        out += PadLeft(UIntToText(uint32_t(fields[i] < 0 ? 0 : fields[i])), kWidths[i] - '0', '0');
        out += kMarks[i];
    }
    out += line;
    out += "\r\n";
    return out;
}

} // namespace zelkor
