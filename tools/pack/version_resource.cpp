/*
 * Builds the bytes of a Windows VS_VERSIONINFO resource from key/value strings. `AddVersionString`
 * checks each KEY=VALUE option, matches the key case-insensitively to its canonical spelling in
 * `kKeys`, and expands Version into both version keys. `Set` keeps one entry per key in
 * first-given order. `BuildVersionResource` fills in a missing version string from the other,
 * parses the fixed version numbers and converts each value to UTF-16. It then nests `Node`s:
 * string entries in the US English table under StringFileInfo, and a Translation entry under
 * VarFileInfo. Both are children of the root, whose value is the 13 fixed 32-bit fields.
 */
#include "version_resource.h"

#include <utility>

#include "fail.h"
#include "pe_image.h"

namespace zelkor {
namespace {

// Canonical spellings: `Set` always stores these, so `Find` can compare exactly after keys were
// matched case-insensitively.
const char* const kKeys[] = {"ProductName",    "CompanyName",     "FileDescription", "FileVersion",
                             "ProductVersion", "LegalCopyright",  "LegalTrademarks", "Comments",
                             "InternalName",   "OriginalFilename"};
constexpr uint32_t kFixedSignature = 0xFEEF04BD;
constexpr uint32_t kFixedStructVersion = 0x00010000;
constexpr uint32_t kFileFlagsMask = 0x3F;
constexpr uint32_t kOsNtWindows32 = 0x00040004;
constexpr uint32_t kFileTypeApp = 1;
// US English, Unicode: the block name and the translation pair.
const char kStringTableName[] = "040904B0";
constexpr uint32_t kTranslation = 0x0409 | (1200u << 16);

// ASCII-only case folding: adding 32 maps 'A' to 'Z' onto lowercase, and every other byte is
// compared unchanged.
bool SameKey(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Replaces the value of an existing key in place, else appends, so a repeated option overrides
// without reordering.
void Set(VersionStrings* strings, const std::string& key, const std::string& value) {
    for (auto& s : *strings)
        if (s.first == key) {
            s.second = value;
            return;
        }
    strings->push_back({key, value});
}

const std::string* Find(const VersionStrings& strings, const char* key) {
    for (const auto& s : strings)
        if (s.first == key) return &s.second;
    return nullptr;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF,
// and no NUL, which would end the value early for the reader.
bool Utf16From(const std::string& text, std::u16string* out) {
    out->clear();
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        // The lead byte gives the count of continuation bytes; 0x80 to 0xC1 and 0xF5 and above get
        // -1 and are rejected.
        const int extra = lead < 0x80                   ? 0
                          : lead >= 0xC2 && lead < 0xE0 ? 1
                          : lead >= 0xE0 && lead < 0xF0 ? 2
                          : lead >= 0xF0 && lead < 0xF5 ? 3
                                                        : -1;
        // All continuation bytes must be present: fewer than `extra` + 1 bytes left fails.
        if (extra < 0 || text.size() - i <= size_t(extra)) return false;
        // The mask keeps the lead's payload bits: 0x1F for two-byte, 0x0F for three-byte and 0x07
        // for four-byte forms.
        uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const uint8_t next = uint8_t(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3F);
        }
        static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        // `kLeast` catches overlong forms: E0 81 81 decodes to 0x41, below 0x800, and is rejected.
        if (c == 0 || c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
            return false;
        // U+1F600: 0x1F600 - 0x10000 = 0xF600, which gives the high unit 0xD800 + 0x3D = 0xD83D
        // and the low unit 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            *out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            *out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            *out += char16_t(c);
        }
        i += 1 + extra;
    }
    return true;
}

// Little-endian UTF-16 units followed by a two-byte terminator.
void AppendUtf16(std::string* out, const std::u16string& text) {
    for (char16_t c : text) {
        *out += char(c & 0xFF);
        *out += char(c >> 8);
    }
    *out += std::string(2, '\0');
}

// Widens byte by byte, which gives the right units for the ASCII keys passed here.
std::u16string Ascii(const char* text) {
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Pads to a multiple of 4 counted from the start of `out`; a size of 22 gets 2 zero bytes.
void Pad4(std::string* out) {
    out->append((4 - out->size() % 4) % 4, '\0');
}

// One node of the version tree: length, value length, type, key, value,
// children, each child starting on a 32-bit boundary.
std::string Node(const std::u16string& key, const std::string& value, uint16_t valueLength,
                 uint16_t type, const std::vector<std::string>& children) {
    // Six placeholder bytes for the three 16-bit header fields, filled in once the final size is
    // known.
    std::string out(6, '\0');
    AppendUtf16(&out, key);
    Pad4(&out);
    out += value;
    for (const std::string& child : children) {
        Pad4(&out);
        out += child;
    }
    // The length counts the header, key, padding, value and all children, but no padding after the
    // last child.
    PutU16(&out, 0, uint16_t(out.size()));
    PutU16(&out, 2, valueLength);
    PutU16(&out, 4, type);
    return out;
}

} // namespace

bool AddVersionString(const std::string& option, VersionStrings* strings, std::string* error) {
    const size_t equals = option.find('=');
    const std::string key = option.substr(0, equals);
    // An option without "=" or with an empty value, such as "Comments=", is refused.
    if (equals == std::string::npos || option.size() == equals + 1)
        return Fail(error, "expects KEY=VALUE");
    const std::string value = option.substr(equals + 1);
    // A wrong value is a wrong command line, as a wrong key is.
    uint32_t high = 0, low = 0;
    // Only Version and FileVersion must start with a number; a ProductVersion is taken as free
    // text.
    if ((SameKey(key, "Version") || SameKey(key, "FileVersion")) &&
        !ParseFixedVersion(value, &high, &low))
        return Fail(error, key + " must start with a number such as 1.2.3.4 (each part up to "
                                 "65535)");
    if (SameKey(key, "Version")) {
        Set(strings, "FileVersion", value);
        Set(strings, "ProductVersion", value);
        return true;
    }
    for (const char* known : kKeys)
        if (SameKey(key, known)) {
            Set(strings, known, value);
            return true;
        }
    std::string keys;
    for (const char* known : kKeys)
        keys += std::string(keys.empty() ? "" : ", ") + known;
    return Fail(error, "unknown key '" + key + "' (known: " + keys + ", Version)");
}

// "1.2.3-beta" gives parts 1, 2, 3 and 0, so high is 0x00010002 and low is 0x00030000; parsing
// stops at the first character that does not continue the pattern.
bool ParseFixedVersion(const std::string& text, uint32_t* high, uint32_t* low) {
    uint32_t parts[4] = {};
    size_t at = 0;
    for (int n = 0; n < 4; ++n) {
        if (at >= text.size() || text[at] < '0' || text[at] > '9') {
            if (n == 0) return false;
            break;
        }
        uint32_t v = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            v = v * 10 + uint32_t(text[at++] - '0');
            // Checked after each digit, so `v` never grows past 0xFFFF before being refused.
            if (v > 0xFFFF) return false;
        }
        parts[n] = v;
        // A dot counts only when something follows it; "1." stops here and gives 1.0.0.0.
        if (at + 1 >= text.size() || text[at] != '.') break;
        ++at;
    }
    *high = parts[0] << 16 | parts[1];
    *low = parts[2] << 16 | parts[3];
    return true;
}

bool BuildVersionResource(const VersionStrings& given, std::string* resource, std::string* error) {
    VersionStrings strings = given;
    // These point into `given`, not into the copy, so they stay valid while `Set` appends to
    // `strings`.
    const std::string* file = Find(given, "FileVersion");
    const std::string* product = Find(given, "ProductVersion");
    if (file && !product) Set(&strings, "ProductVersion", *file);
    if (product && !file) Set(&strings, "FileVersion", *product);
    uint32_t fileHigh = 0, fileLow = 0;
    if (file && !ParseFixedVersion(*file, &fileHigh, &fileLow))
        return Fail(error, "FileVersion must start with a number such as 1.2.3.4 (each part "
                           "up to 65535)");
    // A ProductVersion alone supplies the fixed file version; if it has no leading number, this
    // call fails quietly and the fields stay 0.
    if (!file && product) ParseFixedVersion(*product, &fileHigh, &fileLow);
    // The fixed product version defaults to the file numbers when no ProductVersion parses.
    uint32_t productHigh = fileHigh, productLow = fileLow;
    if (product) ParseFixedVersion(*product, &productHigh, &productLow);

    std::vector<std::string> values;
    for (const auto& s : strings) {
        std::u16string text;
        if (!Utf16From(s.second, &text)) return Fail(error, s.first + " is not UTF-8 text");
        // The limit keeps `text.size() + 1` within the 16-bit value-length field.
        if (text.size() > 0x7FFF) return Fail(error, s.first + " is too long");
        std::string value;
        AppendUtf16(&value, text);
        // For text the value length counts UTF-16 units including the terminator; type 1 marks
        // text.
        values.push_back(Node(Ascii(s.first.c_str()), value, uint16_t(text.size() + 1), 1, {}));
    }
    const std::string table = Node(Ascii(kStringTableName), "", 0, 1, values);
    const std::string stringInfo = Node(Ascii("StringFileInfo"), "", 0, 1, {table});
    std::string translation(4, '\0');
    PutU32(&translation, 0, kTranslation);
    // A binary value: type 0, with the value length in bytes.
    const std::string var = Node(Ascii("Translation"), translation, 4, 0, {});
    const std::string varInfo = Node(Ascii("VarFileInfo"), "", 0, 1, {var});

    std::string fixed(52, '\0');
    const uint32_t fields[] = {kFixedSignature,
                               kFixedStructVersion,
                               fileHigh,
                               fileLow,
                               productHigh,
                               productLow,
                               kFileFlagsMask,
                               0,
                               kOsNtWindows32,
                               kFileTypeApp,
                               0,
                               0,
                               0};
    // 13 fields of 4 bytes fill the 52-byte fixed block.
    for (size_t i = 0; i < 13; ++i)
        PutU32(&fixed, 4 * i, fields[i]);
    std::string built =
        Node(Ascii("VS_VERSION_INFO"), fixed, uint16_t(fixed.size()), 0, {stringInfo, varInfo});
    // Every length field is 16 bits wide; the whole holds each part.
    if (built.size() > 0xFFFF) return Fail(error, "the version strings need more than 64 KiB");
    *resource = std::move(built);
    return true;
}

} // namespace zelkor
