/*
 * Reads and edits INI text in memory by walking it line by line. LineAt splits lines, SectionOf
 * and KeyOf parse them, and Read, Put, SectionNames and HasSection each rescan content_ from its
 * start. Write applies Put once per entry and restores the earlier text at the first failure, so a
 * batch lands whole or not at all.
 */
#include "update/ini_text.h"

#include "util/text_file.h"

namespace zelkor {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

Text TrimBlanks(const Text& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

struct Line {
    size_t start;
    size_t end; // before the line break
    size_t next;
};

Line LineAt(const Text& text, size_t start) {
    // A file in UTF-8 may begin with its byte-order mark.
    if (start == 0 && HasUtf8Mark(text)) start = 3;
    size_t end = text.find('\n', start);
    const size_t next = end == Text::npos ? text.size() : end + 1;
    if (end == Text::npos) end = text.size();
    // Both CRLF and LF end a line; end stops before a trailing CR, while next still steps past the
    // LF.
    if (end > start && text[end - 1] == '\r') --end;
    return {start, end, next};
}

// The section name of a "[name]" line; false for any other line.
bool SectionOf(const Text& line, Text& name) {
    const Text trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed[0] != '[') return false;
    const size_t close = trimmed.find(']');
    // A line without a closing bracket still counts as a header: "[Main" names section Main.
    name = TrimBlanks(trimmed.substr(1, close == Text::npos ? Text::npos : close - 1));
    return true;
}

bool KeyOf(const Text& line, Text& key, Text& value) {
    const size_t equals = line.find('=');
    if (equals == Text::npos) return false;
    key = TrimBlanks(line.substr(0, equals));
    value = TrimBlanks(line.substr(equals + 1));
    // An empty key is no key, and one starting with ';' is a comment, so ";x=1" is skipped.
    return !key.empty() && key[0] != ';';
}

Text Unquoted(const Text& value) {
    // One pair of matching quotes comes off: "\"a\"" gives a, while "\"a'" stays as it is.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

bool NeedsQuotes(const Text& value) {
    if (value.empty()) return false;
    // " a" and "\"a\"" would read back changed and need quotes; "a b" does not.
    return IsBlank(value[0]) || IsBlank(value.back()) || Unquoted(value) != value;
}

} // namespace

Text IniText::Read(const Text& section, const Text& key, const Text& defaultValue) {
    bool inSection = false;
    for (size_t at = 0; at < content_.size();) {
        const Line line = LineAt(content_, at);
        const Text text = content_.substr(line.start, line.end - line.start);
        Text name;
        Text value;
        if (SectionOf(text, name)) {
            // Every header resets inSection, so the first matching key in file order wins, even
            // across repeated same-named sections.
            inSection = SameTextIgnoreCase(name, section);
        } else if (inSection && KeyOf(text, name, value) && SameTextIgnoreCase(name, key)) {
            // The value is cut after unquoting, as is the default below.
            return Unquoted(value).substr(0, kIniValueLimit);
        }
        at = line.next;
    }
    return defaultValue.substr(0, kIniValueLimit);
}

bool IniText::Write(const IniEntry* entries, size_t count) {
    // Kept for rollback, so a failing entry also undoes the entries already put.
    const Text before = content_;
    for (size_t i = 0; i < count; ++i) {
        if (!Put(entries[i].section, entries[i].key, entries[i].value)) {
            content_ = before;
            return false;
        }
    }
    return true;
}

bool IniText::Put(const Text& section, const Text& key, const Text& valueIn) {
    // A line break would split the entry, and an empty name could not be read back, so these fail
    // before anything changes.
    if (valueIn.find_first_of("\r\n") != Text::npos || section.empty() || key.empty()) return false;
    const Text value = NeedsQuotes(valueIn) ? FillText("\"%\"", valueIn) : valueIn;
    const Text entry = FillText("%=%\r\n", key, value);
    bool inSection = false;
    // Pointing after the last non-blank line makes a new key land before the blank lines that
    // separate sections.
    size_t sectionEnd = Text::npos; // after the last non-blank line of the section
    for (size_t at = 0; at < content_.size();) {
        const Line line = LineAt(content_, at);
        const Text text = content_.substr(line.start, line.end - line.start);
        Text name;
        Text old;
        if (SectionOf(text, name)) {
            // The next header after the target section ends the scan, so only the first section of
            // that name is edited.
            if (inSection) break;
            inSection = SameTextIgnoreCase(name, section);
            if (inSection) sectionEnd = line.next;
        } else if (inSection) {
            if (KeyOf(text, name, old) && SameTextIgnoreCase(name, key)) {
                // The whole old line and its break are replaced, and entry brings its own CRLF.
                content_.replace(line.start, line.next - line.start, entry);
                return true;
            }
            if (!TrimBlanks(text).empty()) sectionEnd = line.next;
        }
        at = line.next;
    }
    // A missing section is appended: content "a=1" without a break becomes
    // "a=1\r\n\r\n[S]\r\nk=v\r\n".
    if (sectionEnd == Text::npos) {
        if (!content_.empty() && content_.back() != '\n') content_ += "\r\n";
        if (!content_.empty()) content_ += "\r\n";
        content_ += FillText("[%]\r\n%", section, entry);
        return true;
    }
    // A last line without its break gets one before the new entry.
    if (sectionEnd == content_.size() && !content_.empty() && content_.back() != '\n')
        content_ += "\r\n", sectionEnd = content_.size();
    content_.insert(sectionEnd, entry);
    return true;
}

Text IniText::SectionNames() const {
    Text names;
    for (size_t at = 0; at < content_.size();) {
        const Line line = LineAt(content_, at);
        Text name;
        if (SectionOf(content_.substr(line.start, line.end - line.start), name)) {
            if (!names.empty()) names += ',';
            names += name;
        }
        at = line.next;
    }
    return names;
}

bool IniText::HasSection(const Text& section) const {
    for (size_t at = 0; at < content_.size();) {
        const Line line = LineAt(content_, at);
        Text name;
        if (SectionOf(content_.substr(line.start, line.end - line.start), name) &&
            SameTextIgnoreCase(name, section))
            return true;
        at = line.next;
    }
    return false;
}

} // namespace zelkor
