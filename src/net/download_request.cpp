/*
 * Builds the Range header and reads Content-Range answers, so that a partial file is appended to
 * only when the answer proves it is the rest of the same file. A small scanner of blanks, bounded
 * digit runs and expected characters parses each header strictly and rejects trailing text.
 * ContinuesPartialFile, ResumesPartialFile and CompletesPartialFile then compare the parsed range
 * with the offset, and with the size and date the partial file's name carries.
 */
#include "net/download_request.h"

#include "net/partial_file.h"

namespace zelkor {
namespace {

constexpr int kPartialContent = 206;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

void SkipBlanks(const Text& text, size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
}

// Decimal digits at `at`, at most 18 so the value cannot overflow.
bool ReadNumber(const Text& text, size_t& at, int64_t& value) {
    const size_t start = at;
    value = 0;
    // At most 18 digits keeps the value below 10^18, under INT64_MAX; a 19th digit then fails the
    // check below, so a longer number is rejected rather than truncated.
    while (at < text.size() && IsDigit(text[at]) && at - start < 18)
        value = value * 10 + (text[at++] - '0');
    return at > start && (at >= text.size() || !IsDigit(text[at]));
}

// Blanks are allowed on both sides of the character, so "0 - 99 / 100" also parses.
bool Expect(const Text& text, size_t& at, char c) {
    SkipBlanks(text, at);
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    SkipBlanks(text, at);
    return true;
}

// The unit "bytes", in any case, after blanks.
bool ReadBytesUnit(const Text& header, size_t& at) {
    SkipBlanks(header, at);
    if (!StartsWith("bytes", header.substr(at), true)) return false;
    // Steps over the five letters of "bytes".
    at += 5;
    return true;
}

} // namespace

Text RangeHeader(int64_t offset) {
    return FillText("Range: bytes=%-\r\n", IntToText(offset));
}

bool ParseContentRange(const Text& header, ContentRange& range) {
    size_t at = 0;
    if (!ReadBytesUnit(header, at)) return false;
    // At least one blank must follow the unit, so "bytes0-1/2" fails.
    if (at >= header.size() || (header[at] != ' ' && header[at] != '\t')) return false;
    SkipBlanks(header, at);
    ContentRange parsed;
    if (!ReadNumber(header, at, parsed.first) || !Expect(header, at, '-') ||
        !ReadNumber(header, at, parsed.last) || !Expect(header, at, '/') ||
        !ReadNumber(header, at, parsed.total))
        return false;
    SkipBlanks(header, at);
    // Example: "bytes 100-199/200" gives first 100, last 199, total 200; a last of 200, or any
    // trailing text, fails.
    if (at != header.size() || parsed.first > parsed.last || parsed.last >= parsed.total)
        return false;
    range = parsed;
    return true;
}

bool ContinuesPartialFile(const RangedAnswer& answer, int64_t offset, int64_t size,
                          uint32_t lastModified) {
    ContentRange range;
    if (answer.status != kPartialContent || !ParseContentRange(answer.contentRange, range))
        return false;
    // A date that differs means another file of the same length.
    if (answer.lastModified != 0 && answer.lastModified != lastModified) return false;
    // The range must begin at the partial file's length and end at the file's last byte: an offset
    // of 500 and a size of 1,000 need "bytes 500-999/1000".
    return range.first == offset && range.last == size - 1 && range.total == size;
}

bool ResumesPartialFile(const RangedAnswer& answer, int64_t offset, const Text& target,
                        const Text& partialPath, int32_t& size) {
    ContentRange range;
    // Totals above INT32_MAX are refused, since the size goes into the name and out through an
    // int32_t.
    if (!ParseContentRange(answer.contentRange, range) || range.total > INT32_MAX) return false;
    const int32_t total = int32_t(range.total);
    // The partial file's name holds the size and date it was begun with.
    if (!SameTextIgnoreCase(PartialFileName(target, total, answer.lastModified), partialPath) ||
        !ContinuesPartialFile(answer, offset, total, answer.lastModified))
        return false;
    size = total;
    return true;
}

bool CompletesPartialFile(const RangedAnswer& answer, int64_t offset, const Text& target,
                          const Text& partialPath) {
    constexpr int kRangeNotSatisfiable = 416;
    const Text& header = answer.contentRange;
    size_t at = 0;
    if (answer.status != kRangeNotSatisfiable || !ReadBytesUnit(header, at)) return false;
    int64_t total = 0;
    if (!Expect(header, at, '*') || !Expect(header, at, '/') || !ReadNumber(header, at, total))
        return false;
    SkipBlanks(header, at);
    // The partial file is whole only when its length equals the total the server names.
    if (at != header.size() || total != offset || total > INT32_MAX) return false;
    return SameTextIgnoreCase(PartialFileName(target, int32_t(total), answer.lastModified),
                              partialPath);
}

int32_t AnnouncedSize(int status, const Text& contentRange, int32_t contentLength) {
    // Any status but 206, including a 200 from a server that ignores ranges, falls back to
    // Content-Length.
    if (status != kPartialContent) return contentLength;
    ContentRange range;
    if (!ParseContentRange(contentRange, range) || range.total > INT32_MAX) return -1;
    return int32_t(range.total);
}

} // namespace zelkor
