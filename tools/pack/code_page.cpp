/*
 * Turns text from files and from the system into the package's code page (UTF-8 or one single-byte
 * Windows page), naming any character that cannot be converted. It also builds per-page tables
 * used to compare file names and to quote text in reports. On Windows conversion passes through
 * UTF-16 with MultiByteToWideChar and WideCharToMultiByte; elsewhere it uses iconv with
 * "CP<number>" names. DecodeUtf8 is the strict check that ConvertUtf8Text, IsUtf8BeyondAscii,
 * FileNameKey and Quote all use to step through text. CodePageTable fills its 128 high-byte code
 * points once, in the constructor; FileNameKey, ToUtf8 and Quote then read them through CodePoint,
 * where 0 marks an undefined byte.
 */
#include "code_page.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include "util/text.h"

namespace zelkor {
namespace {

// Formats a character with its code point for messages: "é" with 0xE9 gives "\"é\" (U+00E9)". %04X
// pads to at least four hex digits, so U+1F600 keeps all five.
std::string CodePointText(const std::string& character, uint32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return "\"" + character + "\" (" + name + ")";
}

// The character at `at` of valid UTF-8 text, named for a message.
std::string NameUtf8Character(const std::string& text, size_t at) {
    size_t end = at;
    uint32_t codePoint = 0;
    // When the bytes at `at` do not decode, the message falls back to the generic wording instead
    // of printing broken bytes.
    if (!DecodeUtf8(text, &end, &codePoint)) return "a character";
    return CodePointText(text.substr(at, end - at), codePoint);
}

// Always returns false, so callers can fill `why` and return the failure in one statement.
bool CannotHold(const std::string& character, unsigned codePage, std::string* why) {
    *why = character + " has no form in " + CodePageName(codePage);
    return false;
}

#ifdef _WIN32

// Bytes below 0x80 read the same in every code page handled here, so ASCII text never needs
// converting.
bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

std::wstring Widen(const std::string& text, UINT from) {
    // First call with a null buffer only measures the UTF-16 length; the second fills it. A length
    // of 0 or less (empty text or a failed call) yields an empty string.
    const int length = MultiByteToWideChar(from, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(from, 0, text.data(), int(text.size()), &wide[0], length);
    return wide;
}

// One UTF-16 character (a surrogate pair counts as one) into the code
// page, with no stand-in: a character without a form fails.
bool NarrowOne(const wchar_t* wide, int count, unsigned codePage, std::string* out) {
    char bytes[8];
    BOOL usedDefault = FALSE;
    // WC_NO_BEST_FIT_CHARS together with the usedDefault check makes a character without an exact
    // form fail, instead of being swapped for a similar or default character.
    const int length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, count, bytes,
                                           sizeof bytes, nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return false;
    out->append(bytes, size_t(length));
    return true;
}

bool Narrow(const std::wstring& wide, unsigned codePage, std::string* out, size_t* failedAt) {
    out->clear();
    for (size_t i = 0; i < wide.size();) {
        // A high surrogate is converted together with the unit after it. A high surrogate that is
        // the last unit goes alone, and NarrowOne then refuses it.
        const bool pair = wide[i] >= 0xD800 && wide[i] < 0xDC00 && i + 1 < wide.size();
        const int count = pair ? 2 : 1;
        if (!NarrowOne(&wide[i], count, codePage, out)) {
            *failedAt = i;
            return false;
        }
        i += size_t(count);
    }
    return true;
}

// Turns one failing UTF-16 character back into the system code page, so the message shows it as
// the user typed it. The result is limited to the 8-byte buffer.
std::string Narrowed(const std::wstring& wide, UINT to) {
    char bytes[8];
    const int length = WideCharToMultiByte(to, 0, wide.data(), int(wide.size()), bytes,
                                           sizeof bytes, nullptr, nullptr);
    return std::string(bytes, size_t(length > 0 ? length : 0));
}

// Where the character at a UTF-16 index starts in the UTF-8 text.
size_t Utf8IndexOfWide(const std::string& text, size_t wideIndex) {
    // Counts UTF-16 units while stepping through UTF-8 code points; a code point at or above
    // 0x10000 counts two. For "a😀b" and wideIndex 3: 'a' makes units 1, the 4-byte emoji makes
    // units 3, so the loop stops at byte 5, the 'b'.
    size_t at = 0;
    for (size_t units = 0; at < text.size() && units < wideIndex;) {
        uint32_t codePoint = 0;
        DecodeUtf8(text, &at, &codePoint);
        units += codePoint >= 0x10000 ? 2 : 1;
    }
    return at;
}

#endif

} // namespace

bool ParseCodePage(const std::string& name, unsigned* codePage) {
    // UTF-8 names are checked first, so "65001" never reaches the single-byte range check below.
    if (SameTextIgnoreCase(name, "utf-8") || SameTextIgnoreCase(name, "utf8") || name == "65001") {
        *codePage = kUtf8CodePage;
        return true;
    }
    std::string digits = name;
    // Both prefixes are tried in turn on what is left, so "cp1252" and "windows-1252" both leave
    // "1252".
    for (const char* prefix : {"windows-", "cp"})
        if (StartsWith(prefix, digits, true)) digits = digits.substr(std::string(prefix).size());
    unsigned number = 0;
    // Four digits at most bounds the arithmetic and rejects padded forms such as "01252". The
    // range check below then admits only 874 and 1250 to 1258.
    if (digits.empty() || digits.size() > 4) return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + unsigned(c - '0');
    }
    if (number != 874 && (number < 1250 || number > 1258)) return false;
    *codePage = number;
    return true;
}

std::string CodePageName(unsigned codePage) {
    if (codePage == kUtf8CodePage) return "UTF-8";
    return "Windows-" + std::to_string(codePage);
}

bool DecodeUtf8(const std::string& text, size_t* at, uint32_t* codePoint) {
    // Precondition: *at < text.size(). The lead byte picks the length: F0–F7 four bytes, E0–EF
    // three, C0–DF two; a continuation byte or F8 and above fails, and a byte below 0x80 is its
    // own value. Example "é" = C3 A9: length 2, value 0x03, then 0x03<<6 | 0x29 = 0xE9.
    const unsigned char lead = static_cast<unsigned char>(text[*at]);
    size_t length = 1;
    uint32_t value = lead;
    uint32_t minimum = 0;
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xC0 && lead < 0xE0) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0x80) {
        return false;
    }
    // A sequence cut off by the end of the text fails here, before any continuation byte is read
    // past the end.
    if (text.size() - *at < length) return false;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[*at + i]);
        if ((next & 0xC0) != 0x80) return false;
        value = value << 6 | (next & 0x3F);
    }
    // The minimum rejects overlong forms (C0 80 decodes to 0, below 0x80). The cap and the
    // surrogate range reject values UTF-8 may not carry. On every failure *at is left unchanged.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    *at += length;
    *codePoint = value;
    return true;
}

bool IsUtf8BeyondAscii(const std::string& text) {
    // False for empty text, plain ASCII or any invalid sequence. True only for valid UTF-8 that
    // holds at least one code point of 0x80 or above.
    bool beyondAscii = false;
    for (size_t at = 0; at < text.size();) {
        uint32_t codePoint = 0;
        if (!DecodeUtf8(text, &at, &codePoint)) return false;
        beyondAscii = beyondAscii || codePoint >= 0x80;
    }
    return beyondAscii;
}

bool ConvertUtf8Text(const std::string& text, unsigned codePage, std::string* converted,
                     std::string* why) {
    // A UTF-8 target only needs checking. A failed decode leaves `at` on the offending sequence,
    // so the reported offset points at it.
    if (codePage == kUtf8CodePage) {
        for (size_t at = 0; at < text.size();) {
            uint32_t codePoint = 0;
            if (!DecodeUtf8(text, &at, &codePoint)) {
                *why = "the text is not UTF-8 (at byte " + std::to_string(at) + ")";
                return false;
            }
        }
        *converted = text;
        return true;
    }
    // Text that is not UTF-8 beyond ASCII is taken as already in the code page, or as plain ASCII,
    // and passes unchanged.
    if (!IsUtf8BeyondAscii(text)) {
        *converted = text;
        return true;
    }
#ifdef _WIN32
    size_t failedAt = 0;
    std::string out;
    if (!Narrow(Widen(text, CP_UTF8), codePage, &out, &failedAt))
        return CannotHold(NameUtf8Character(text, Utf8IndexOfWide(text, failedAt)), codePage, why);
    *converted = out;
    return true;
#else
    // iconv names the Windows pages "CP" plus the number, e.g. "CP1252".
    const std::string target = "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open(target.c_str(), "UTF-8");
    if (converter == iconv_t(-1)) {
        *why = "this system cannot convert to " + CodePageName(codePage) + " (iconv)";
        return false;
    }
    // A single-byte code page needs no more bytes than the UTF-8 text.
    std::string out(text.size(), '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* next = &out[0];
    size_t outLeft = out.size();
    // On a failure iconv leaves `in` at the first byte it could not convert, so in - text.data()
    // is the offset of the refused character.
    size_t result = iconv(converter, &in, &inLeft, &next, &outLeft);
    // A converter that waits for combining marks (1258) hands over its last
    // character only now.
    if (result != size_t(-1)) result = iconv(converter, nullptr, nullptr, &next, &outLeft);
    iconv_close(converter);
    if (result == size_t(-1))
        return CannotHold(NameUtf8Character(text, size_t(in - text.data())), codePage, why);
    // Shrinks the buffer to the bytes actually written.
    out.resize(out.size() - outLeft);
    *converted = out;
    return true;
#endif
}

bool ConvertSystemText(const std::string& text, unsigned codePage, std::string* converted,
                       std::string* why) {
#ifdef _WIN32
    // When the ANSI page is UTF-8, system text is UTF-8 and takes the file-text path.
    const UINT system = GetACP();
    if (system == CP_UTF8) return ConvertUtf8Text(text, codePage, converted, why);
    // Text already in the target page, or plain ASCII, needs no conversion.
    if (system == codePage || IsAscii(text)) {
        *converted = text;
        return true;
    }
    size_t failedAt = 0;
    const std::wstring wide = Widen(text, system);
    // Every UTF-16 character has a UTF-8 form, so this branch always succeeds; it uses the same
    // two-pass measure-then-fill calls as Widen.
    if (codePage == kUtf8CodePage) {
        const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr,
                                               0, nullptr, nullptr);
        converted->assign(size_t(length > 0 ? length : 0), '\0');
        if (length > 0)
            WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), &(*converted)[0], length,
                                nullptr, nullptr);
        return true;
    }
    std::string out;
    if (!Narrow(wide, codePage, &out, &failedAt)) {
        const std::wstring character = wide.substr(failedAt, 1);
        // The refused character is shown in the system's own encoding, labelled with its UTF-16
        // unit.
        return CannotHold(CodePointText(Narrowed(character, system), character[0]), codePage, why);
    }
    *converted = out;
    return true;
#else
    // On non-Windows systems arguments and file names arrive as UTF-8.
    return ConvertUtf8Text(text, codePage, converted, why);
#endif
}

uint32_t FoldFileNameLetter(uint32_t c) {
    // ASCII letters go up by 0x20. Everything below 0xE0, including Latin-1 capitals, stays.
    // 0xE0–0xFE lose 0x20 except 0xF7, so 0xE9 becomes 0xC9. 0xFF maps to 0x178.
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c < 0xE0) return c;
    if (c <= 0xFE) return c == 0xF7 ? c : c - 0x20;
    if (c == 0xFF) return 0x178;
    // Latin Extended-A: pairs of upper and lower case, the upper first,
    // except where the pairs start on an odd code point.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c & ~1u;
    // In these ranges odd code points are the capitals, so 0x13A maps to 0x139 and 0x139 stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 ? c : c - 1;
    if (c == 0x1A1 || c == 0x1B0) return c - 1;
    // Greek: the accented small letters lie apart from their capitals.
    if (c == 0x3AC) return 0x386;
    // 0x3AD–0x3AF map to 0x388–0x38A.
    if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
    // Tested before the range below, which would otherwise send 0x3C2 to 0x3A2; this way it shares
    // 0x3A3 with 0x3C3.
    if (c == 0x3C2) return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
    // Cyrillic: 0x430–0x44F map to 0x410–0x42F, and 0x450–0x45F map to 0x400–0x40F.
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c == 0x491) return 0x490;
    return c;
}

CodePageTable::CodePageTable(unsigned codePage) {
    // A UTF-8 table keeps high_ all zero and decodes text directly instead.
    utf8_ = codePage == kUtf8CodePage;
    if (utf8_) return;
#ifdef _WIN32
    for (int i = 0; i < 128; ++i) {
        const char byte = char(0x80 + i);
        wchar_t wide = 0;
        // MB_ERR_INVALID_CHARS makes an undefined byte fail, so its entry stays 0.
        if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) == 1)
            high_[i] = wide;
    }
#else
    const std::string source = "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open("UTF-32LE", source.c_str());
    // If the page cannot be opened, every high byte stays 0 and reads as undefined.
    if (converter == iconv_t(-1)) return;
    for (int i = 0; i < 128; ++i) {
        char byte = char(0x80 + i);
        unsigned char wide[4] = {};
        char* in = &byte;
        size_t inLeft = 1;
        char* out = reinterpret_cast<char*>(wide);
        size_t outLeft = sizeof wide;
        // Resets the converter's state before each byte, so a failed byte cannot affect the next
        // one.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        // Only a conversion that filled exactly one 4-byte little-endian unit counts. The three
        // low bytes are put together into the code point.
        if (iconv(converter, &in, &inLeft, &out, &outLeft) != size_t(-1) && outLeft == 0)
            high_[i] = uint32_t(wide[0]) | uint32_t(wide[1]) << 8 | uint32_t(wide[2]) << 16;
    }
    iconv_close(converter);
#endif
}

// Each name maps to a string of folded code points, so "é" (0xE9) and "É" (0xC9) give the same
// key. A byte with no character gets 0x110000 plus its value. That lies above every Unicode code
// point, so it matches only the same byte.
std::u32string CodePageTable::FileNameKey(const std::string& name) const {
    std::u32string key;
    if (utf8_) {
        for (size_t at = 0; at < name.size();) {
            uint32_t codePoint = 0;
            // A byte that is no UTF-8 stands for itself, apart from every character.
            if (!DecodeUtf8(name, &at, &codePoint)) codePoint = 0x110000u + uint8_t(name[at++]);
            key += char32_t(FoldFileNameLetter(codePoint));
        }
        return key;
    }
    for (unsigned char c : name) {
        const uint32_t codePoint = CodePoint(c);
        // An undefined byte stands for itself, apart from every character.
        key += char32_t(codePoint ? FoldFileNameLetter(codePoint) : 0x110000u + c);
    }
    return key;
}

} // namespace zelkor

namespace zelkor {
namespace {

void AppendUtf8(uint32_t c, std::string* out) {
    // Standard UTF-8 encoding by range, e.g. 0xE9 becomes C3 A9. ToUtf8 and Quote also pass raw
    // bytes 0x80–0x9F here, which come out as two-byte C1 controls, e.g. 0x81 becomes C2 81.
    if (c < 0x80) {
        *out += char(c);
    } else if (c < 0x800) {
        *out += char(0xC0 | c >> 6);
        *out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += char(0xE0 | c >> 12);
        *out += char(0x80 | (c >> 6 & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    } else {
        *out += char(0xF0 | c >> 18);
        *out += char(0x80 | (c >> 12 & 0x3F));
        *out += char(0x80 | (c >> 6 & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string CodePageTable::ToUtf8(const std::string& text) const {
    if (utf8_) return text;
    std::string out;
    for (unsigned char c : text) {
        const uint32_t codePoint = CodePoint(c);
        // An undefined byte (CodePoint 0) falls back to its own value.
        AppendUtf8(codePoint ? codePoint : c, &out);
    }
    return out;
}

std::string CodePageTable::Quote(const std::string& text) const {
    std::string out = "\"";
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        uint32_t codePoint = CodePoint(c);
        // In UTF-8 mode a high byte starts a decode. A valid sequence at or above 0xA0 is copied
        // whole. Otherwise `at` is rewound and codePoint set to 0x80, so only this one byte is
        // escaped and the loop resumes at the next byte.
        if (utf8_ && c >= 0x80) {
            const size_t start = at;
            // Bytes that are no UTF-8 show as \xHH, as undefined ones do.
            if (DecodeUtf8(text, &at, &codePoint) && codePoint >= 0xA0) {
                out += text.substr(start, at - start);
                continue;
            }
            at = start;
            codePoint = 0x80;
        }
        ++at;
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"' || codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) {
            // Controls would act on the terminal; undefined bytes read 0.
            char buffer[8];
            // Escapes the raw byte, not the code point: '"' becomes \x22, and an undefined 0x81
            // becomes \x81.
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        } else {
            AppendUtf8(codePoint, &out);
        }
    }
    return out + "\"";
}

bool ConvertOptionText(const std::string& option, std::string* text, unsigned codePage,
                       std::string* error) {
    std::string why;
    // The same string is input and output, so the option's text is converted in place. The error
    // message names the option, e.g. "--title: ... has no form in Windows-1252 (leave ...)".
    if (ConvertSystemText(*text, codePage, text, &why)) return true;
    *error = option + ": " + why +
             " (leave the character out, or choose --code-page utf-8, which holds every script)";
    return false;
}

} // namespace zelkor
