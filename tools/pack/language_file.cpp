/*
 * Turns a translator's INI-like text into the stub's nested list table. Each [language] section
 * becomes one list whose first item is the language name and whose later items are key=value
 * texts, and the sections together form the outer list. Parsing rejects, with the line number,
 * anything the stub's own reading would misread or never use: duplicate keys or sections, a blank
 * before '=' in a text, a caption list without its second pair of bars, and names no system
 * language has. ApplyTitle reopens such a table and adds product-name texts where they are absent.
 * ReadLanguageFile wraps the parser with file reading.
 */
#include "language_file.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "code_page.h"
#include "environment/localised_strings.h"
#include "fail.h"
#include "file_io.h"
#include "package_builder.h"
#include "util/lists.h"
#include "util/text.h"

namespace zelkor {
namespace {

// One section as it is being built. line is where its header stood, for later messages; items
// starts with the name; keys keeps the bare keys for the duplicate check.
struct Section {
    std::string name;
    int line = 0;
    ListItems items;
    std::vector<std::string> keys;
};

// Puts "line N: " in front of the message. The two-argument calls in ApplyTitle reach the Fail of
// fail.h instead.
bool Fail(std::string* error, int line, const std::string& message) {
    *error = "line " + std::to_string(line) + ": " + message;
    return false;
}

// Trims spaces and tabs only, and an all-blank text yields empty.
std::string TrimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Serbian systems share Croatian's identifier and read as Croatian, so a
// name can be in the stub's table and still never be chosen.
bool IsChosenOnSomeSystem(const std::string& name) {
    // Compares the name with what LangIdToName gives for each id from 1 to 99.
    for (int id = 1; id < 100; ++id)
        if (SameTextTrimmed(LangIdToName(id), name)) return true;
    return false;
}

bool AddEntry(Section& section, int line, const std::string& text, std::string* error) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return Fail(error, line, "expected [language] or key=value, found '" + text + "'");
    const std::string key = TrimBlanks(text.substr(0, equals));
    // The stub reads "|  text  |" as "  text  ": the bars keep outer blanks.
    const std::string value = StripEnclosing(TrimBlanks(text.substr(equals + 1)), '|', false, true);
    if (key.empty()) return Fail(error, line, "no key before '='");
    // The stub's lookup folds " =" into "=" before it searches.
    if (value.find(" =") != std::string::npos)
        return Fail(error, line,
                    "the stub reads ' =' as '=' in a text; drop the blank before the '='");
    for (const std::string& seen : section.keys)
        if (SameTextIgnoreCase(seen, key))
            return Fail(error, line,
                        "key " + key + " appears twice in [" + section.name +
                            "]; the stub would read only the first");
    // One pair of bars is taken off, so a caption list needs a second pair.
    if (SameTextIgnoreCase(key, "BtnText") && (value.size() < 2 || value.front() != value.back()))
        return Fail(error, line,
                    "BtnText must be a list of captions; write it as "
                    "||&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|| (one pair of bars is "
                    "taken off)");
    // keys holds the bare key for case-insensitive duplicate checks, while items holds the stored
    // "key=value" with the blanks around '=' removed.
    section.keys.push_back(key);
    section.items.push_back(key + "=" + value);
    return true;
}

} // namespace

bool ParseLanguageFile(const std::string& text, std::string* table, std::string* error,
                       unsigned codePage) {
    std::string body = text;
    // A UTF-8 byte-order mark is dropped. UTF-16 marks are refused, because the parsing below
    // works on single bytes.
    if (body.compare(0, 3, "\xEF\xBB\xBF") == 0) body.erase(0, 3);
    if (body.compare(0, 2, "\xFF\xFE") == 0 || body.compare(0, 2, "\xFE\xFF") == 0) {
        *error = "UTF-16 text; save the file as UTF-8 or in a Windows code page";
        return false;
    }
    // Conversion runs line by line, so a failure can name its line. When neither condition holds,
    // the bytes are kept as they are.
    const bool utf8 = codePage == kUtf8CodePage || IsUtf8BeyondAscii(body);

    std::vector<Section> sections;
    int number = 0;
    // Splits on '\n' and strips a trailing '\r', so LF and CRLF files read alike. A last line
    // without a newline is still read, and number counts every line, blank lines and comments
    // included.
    for (size_t start = 0; start < body.size();) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\0') != std::string::npos)
            return Fail(error, number, "a NUL byte (is the file text?)");
        std::string why;
        if (utf8 && !ConvertUtf8Text(line, codePage, &line, &why))
            return Fail(error, number,
                        why + (codePage == kUtf8CodePage
                                   ? "; save the file as UTF-8"
                                   : "; save the file in that code page instead of UTF-8, or "
                                     "choose another with --code-page"));

        line = TrimBlanks(line);
        // After trimming, blank lines and lines that start with ';' or '#' are skipped.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            if (line.back() != ']') return Fail(error, number, "a section header needs its ']'");
            Section section;
            section.name = TrimBlanks(line.substr(1, line.size() - 2));
            section.line = number;
            if (section.name.empty()) return Fail(error, number, "empty language name");
            // The name is the section's first item, where the stub's lookup
            // would take "name=value" for a key.
            if (section.name.find('=') != std::string::npos)
                return Fail(error, number, "a language name cannot hold '='");
            for (const Section& seen : sections)
                if (SameTextIgnoreCase(seen.name, section.name))
                    return Fail(error, number,
                                "[" + section.name + "] again (first at line " +
                                    std::to_string(seen.line) + ")");
            // The name goes in as the section's first item, before any key=value.
            section.items.push_back(section.name);
            sections.push_back(section);
            continue;
        }
        if (sections.empty()) return Fail(error, number, "key=value before the first [language]");
        if (!AddEntry(sections.back(), number, line, error)) return false;
    }
    if (sections.empty()) {
        *error = "no [language] section";
        return false;
    }

    ListItems languageItems;
    for (const Section& section : sections) {
        // A single item is used whatever its name.
        if (sections.size() > 1 && !IsChosenOnSomeSystem(section.name))
            return Fail(error, section.line,
                        "[" + section.name +
                            "] would never be chosen: no system language has that name "
                            "(use the English name of the language, as [French])");
        std::string item;
        // Each section's list is built first and then joined into the table. When its texts leave
        // no delimiter free, the section is reported at its header line.
        if (!BuildList(section.items, &item))
            return Fail(error, section.line,
                        "the texts of [" + section.name + "] use every list delimiter");
        languageItems.push_back(item);
    }
    if (!BuildList(languageItems, table)) {
        *error = "the sections together use every list delimiter";
        return false;
    }
    return true;
}

namespace {

// The stub's English texts that carry its product name, as it defaults them.
const char* const kNamedTexts[][2] = {
    {"s0", "%"},
    {"s2", "% will extract files to your Temp Drive (<DRIVE>)<P>"},
    {"s11", "<b>INTERNET DOWNLOAD</b><p><p>% will download the Setup File from the "
            "Internet...<p>Please make sure your Internet connection is properly set.<p><p>"
            "Continue with Setup?<p><P>Size: <SIZE> MB<P>"},
};

// Starts at 1 to skip the language name, which is the list's first item, and compares the text
// before '=' with key through SameTextTrimmed.
bool HasKey(const ListItems& items, const std::string& key) {
    for (size_t i = 1; i < items.size(); ++i) {
        const size_t equals = items[i].find('=');
        if (equals != std::string::npos && SameTextTrimmed(items[i].substr(0, equals), key))
            return true;
    }
    return false;
}

} // namespace

bool ApplyTitle(const std::string& title, std::string* table, std::string* error) {
    std::vector<ListItems> languages;
    // Unpacks the table into one item list per language and drops any language with no items.
    const int count = ListItemCount(*table);
    for (int i = 0; i < count; ++i) {
        const std::string item = ListItem(*table, i, std::string());
        ListItems entries;
        const int entryCount = ListItemCount(item);
        for (int e = 0; e < entryCount; ++e)
            entries.push_back(ListItem(item, e, std::string()));
        if (!entries.empty()) languages.push_back(entries);
    }
    bool english = false;
    for (const ListItems& entries : languages)
        english = english || SameTextTrimmed(entries[0], "English");
    // The English item is the fallback of every system without its own.
    if (!english) languages.push_back({"English"});
    for (ListItems& entries : languages) {
        const bool isEnglish = SameTextTrimmed(entries[0], "English");
        for (const auto& text : kNamedTexts) {
            // English gets each named text it lacks, while other languages get only s0, and texts
            // already present are never replaced. With title "Foo", a French list without s0 gains
            // "s0=Foo".
            if ((isEnglish || text[0] == std::string("s0")) && !HasKey(entries, text[0]))
                entries.push_back(std::string(text[0]) + "=" + ReplaceAll(text[1], "%", title));
        }
    }
    // The table is rebuilt from these lists, so the languages keep their order and an added
    // English item comes last.
    ListItems items;
    for (const ListItems& entries : languages) {
        std::string item;
        if (!BuildList(entries, &item))
            return Fail(error,
                        "--title: the texts of [" + entries[0] + "] use every list delimiter");
        items.push_back(item);
    }
    if (!BuildList(items, table)) return Fail(error, "--title: the languages use every delimiter");
    return true;
}

bool ReadLanguageFile(const std::string& path, std::string* table, std::string* error,
                      unsigned codePage) {
    std::string text;
    if (!ReadWholeFile(path, &text, error)) return false;
    // The path goes in front of the parser's message, which gives "path: line N: ..." for errors
    // tied to a line.
    if (ParseLanguageFile(text, table, error, codePage)) return true;
    *error = path + ": " + *error;
    return false;
}

} // namespace zelkor
