/*
 * Reads and edits switches in an argument text by case-insensitive substring search, so a switch
 * is found anywhere, not only at a word's start. PosIgnoreCase gives a 1-based position with 0 for
 * none, so each caller tests against 0 and subtracts one before indexing. GetSwitchIntIn reads its
 * value through GetSwitchValueIn and ParseSwitchInt, and WithoutSwitchIn cuts values by the same
 * rules.
 */
#include "util/switches.h"

#include "util/numbers.h"

namespace zelkor {

namespace {

int DigitValue(char c, unsigned base) {
    int digit = -1;
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
    return digit >= 0 && static_cast<unsigned>(digit) < base ? digit : -1;
}

} // namespace

Text ArgumentTextOf(const Text& rawCommandLine, const Text& programPath) {
    Text args = rawCommandLine;
    // An empty path would otherwise match an empty pair of quotes.
    if (!programPath.empty()) {
        const Text quoted = FillText("\"%\"", programPath);
        // When the quoted path is not found, the bare path is tried: for C:\a.exe /x the bare
        // match is at 1, its 8 bytes are erased from index 0, and trimming turns " /x" into "/x".
        int at = PosIgnoreCase(quoted, args);
        size_t length = quoted.size();
        if (at == 0) {
            at = PosIgnoreCase(programPath, args);
            length = programPath.size();
        }
        if (at > 0) args.erase(static_cast<size_t>(at) - 1, length);
    }
    return TrimControl(args);
}

Text QuotedCommandLine(const Text& program, const Text& arguments) {
    Text line = "\"";
    line += program;
    line += '"';
    if (!arguments.empty()) {
        line += ' ';
        line += arguments;
    }
    return line;
}

bool HasSwitchIn(const Text& args, const Text& name) {
    return PosIgnoreCase(name, args) > 0;
}

Text GetSwitchValueIn(const Text& args, const Text& name) {
    int at = PosIgnoreCase(name, args);
    if (at == 0) return Text();
    Text rest = args.substr(static_cast<size_t>(at) - 1 + name.size());
    // A switch at the very end has no value and reads as kTrueText, so /NAME alone counts as set.
    if (rest.empty()) return kTrueText;

    Text value;
    if (rest[0] == '"') {
        size_t close = rest.find('"', 1);
        // Without a closing quote the value runs to the end of the text.
        value = rest.substr(1, close == Text::npos ? Text::npos : close - 1);
    } else {
        // An unquoted value ends at the first blank or '/': "/a=5/b" read with the name "/a="
        // gives "5".
        value = rest.substr(0, rest.find(' '));
        value = value.substr(0, value.find('/'));
    }
    return TrimControl(value);
}

int64_t GetSwitchIntIn(const Text& args, const Text& name, int64_t defaultValue) {
    int64_t value = 0;
    return ParseSwitchInt(GetSwitchValueIn(args, name), value) ? value : defaultValue;
}

bool ParseSwitchInt(const Text& text, int64_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    unsigned base = 10;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // An empty text, a bare sign or a bare prefix fails.
    if (i == text.size()) return false;

    // The magnitude of INT64_MIN is one more than INT64_MAX.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        int digit = DigitValue(text[i], base);
        if (digit < 0) return false;
        // Checked before multiplying; for a negative number the limit is 2^63, so
        // "-9223372036854775808" passes while the same digits without the sign fail.
        if (magnitude > (limit - static_cast<uint64_t>(digit)) / base) return false;
        magnitude = magnitude * base + static_cast<uint64_t>(digit);
    }
    // Negating in unsigned arithmetic: a magnitude of 2^63 becomes INT64_MIN without signed
    // overflow.
    value = negative ? static_cast<int64_t>(~magnitude + 1) : static_cast<int64_t>(magnitude);
    return true;
}

Text WithoutSwitchIn(Text args, const Text& name) {
    // Searches from the start again after each cut until no occurrence is left; the blank before a
    // removed switch stays.
    for (int at; (at = PosIgnoreCase(name, args)) > 0;) {
        const size_t start = size_t(at - 1);
        size_t end = start + name.size();
        if (end < args.size() && args[end] == '"') {
            end = args.find('"', end + 1);
            end = end == Text::npos ? args.size() : end + 1;
        } else {
            end = args.find_first_of(" /", end);
            if (end == Text::npos) end = args.size();
        }
        args.erase(start, end - start);
    }
    return args;
}

} // namespace zelkor
