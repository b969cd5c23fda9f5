// The texts zelkor-pack writes into packages and descriptors: UTF-8, which
// every stub that knows the package flag reads on any system, or one
// single-byte Windows code page, which a stub reads in the system's ANSI
// code page; a character the code page cannot hold is refused.
#pragma once

#include <cstdint>
#include <string>

namespace zelkor {

constexpr unsigned kDefaultCodePage = 1252;
constexpr unsigned kUtf8CodePage = 65001;

// "1252", "cp1252" or "windows-1252" (any case): the single-byte Windows
// code pages, 874 and 1250 to 1258; or "utf-8", "utf8" or "65001".
bool ParseCodePage(const std::string& name, unsigned* codePage);
// "Windows-1252", "UTF-8".
std::string CodePageName(unsigned codePage);

// Moves past one UTF-8 sequence; false for a malformed, overlong or
// surrogate one, so that text in a Windows code page is not taken as UTF-8.
bool DecodeUtf8(const std::string& text, size_t* at, uint32_t* codePoint);
// Valid UTF-8 with at least one character beyond ASCII.
bool IsUtf8BeyondAscii(const std::string& text);

// Text from a file: UTF-8 is converted; anything else (ASCII, or bytes
// already in a code page) passes as it is. False, with why, for a
// character the code page cannot hold.
bool ConvertUtf8Text(const std::string& text, unsigned codePage, std::string* converted,
                     std::string* why);
// Text as the system hands it over (arguments, file names): UTF-8 on
// Linux, the ANSI code page on Windows.
bool ConvertSystemText(const std::string& text, unsigned codePage, std::string* converted,
                       std::string* why);
// An option's text converted in place; the error names the option and the
// way out.
bool ConvertOptionText(const std::string& option, std::string* text, unsigned codePage,
                       std::string* error);

// The letter Windows takes as the same in a file name (upper case), for the
// Latin, Greek and Cyrillic letters of the single-byte code pages.
uint32_t FoldFileNameLetter(uint32_t codePoint);

// The characters of one code page's bytes 0x80 to 0xFF.
class CodePageTable {
  public:
    explicit CodePageTable(unsigned codePage);
    // 0 for a byte the code page leaves undefined (single-byte pages).
    uint32_t CodePoint(unsigned char byte) const { return byte < 0x80 ? byte : high_[byte - 0x80]; }
    // A name in the code page as Windows compares file names: two names
    // with the same key are one file.
    std::u32string FileNameKey(const std::string& name) const;
    // Text in the code page as UTF-8; a byte the code page leaves undefined
    // becomes the C1 control of its value, as Windows converts it.
    std::string ToUtf8(const std::string& text) const;
    // Quoted for a report: UTF-8 where the code page has a printable
    // character, \xHH for quotes, controls and undefined bytes, as
    // QuoteText does for bytes.
    std::string Quote(const std::string& text) const;

  private:
    bool utf8_ = false;
    uint32_t high_[128] = {};
};

} // namespace zelkor
