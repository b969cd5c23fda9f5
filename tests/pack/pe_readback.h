// Reading back what the builder wrote into a stub's resources: the version
// tree walked as Windows walks it, and small icon files made in memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "pe_image.h"

namespace zelkor {
namespace fixtures {

struct VersionReadback {
    bool ok = false;
    uint32_t fileHigh = 0, fileLow = 0, productHigh = 0, productLow = 0;
    // Key -> value as UTF-8 (ASCII in the tests) of the first string table.
    std::map<std::string, std::u16string> strings;
    std::string tableName;
    uint32_t translation = 0;
};

inline std::u16string ReadUtf16(const std::string& b, size_t* at, size_t end) {
    std::u16string text;
    while (*at + 1 < end) {
        const char16_t c = char16_t(GetU16(b, *at));
        *at += 2;
        if (c == 0) break;
        text += c;
    }
    return text;
}

inline std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// One node: length, value length, type, key, value, children on 32-bit
// boundaries. `visit` gets (depth, key, value offset, value length, type).
template <typename Visit>
inline bool WalkVersionNode(const std::string& b, size_t at, size_t limit, int depth,
                            const Visit& visit) {
    if (at + 6 > limit || depth > 4) return false;
    const size_t end = at + GetU16(b, at);
    if (end > limit || end < at + 6) return false;
    const uint16_t valueLength = GetU16(b, at + 2);
    const uint16_t type = GetU16(b, at + 4);
    size_t p = at + 6;
    const std::u16string key = ReadUtf16(b, &p, end);
    p = (p + 3) & ~size_t(3);
    const size_t valueBytes = type == 1 ? 2u * valueLength : valueLength;
    if (p + valueBytes > end) return false;
    visit(depth, Narrow(key), p, valueBytes, type);
    p = (p + valueBytes + 3) & ~size_t(3);
    while (p < end) {
        if (!WalkVersionNode(b, p, end, depth + 1, visit)) return false;
        p = (p + GetU16(b, p) + 3) & ~size_t(3);
    }
    return true;
}

inline VersionReadback ReadVersion(const std::string& resource) {
    VersionReadback r;
    std::string parent;
    r.ok = WalkVersionNode(
        resource, 0, resource.size(), 0,
        [&](int depth, const std::string& key, size_t value, size_t length, uint16_t type) {
            if (depth == 0 && length >= 52) {
                r.fileHigh = GetU32(resource, value + 8);
                r.fileLow = GetU32(resource, value + 12);
                r.productHigh = GetU32(resource, value + 16);
                r.productLow = GetU32(resource, value + 20);
            }
            if (depth == 2 && parent == "StringFileInfo") r.tableName = key;
            if (depth == 1) parent = key;
            if (depth == 3 && parent == "StringFileInfo" && type == 1) {
                size_t p = value;
                r.strings[key] = ReadUtf16(resource, &p, value + length);
            }
            if (depth == 2 && key == "Translation" && length == 4)
                r.translation = GetU32(resource, value);
        });
    return r;
}

// An icon file of the given images (each a bitmap header with pixels, or a
// PNG signature with bytes), `width` x `height` per directory entry.
struct IconSpec {
    uint8_t size;
    std::string data;
};

inline std::string BitmapIconImage(uint8_t size, uint32_t colour) {
    std::string image(40, '\0');
    PutU32(&image, 0, 40);
    PutU32(&image, 4, size);
    PutU32(&image, 8, 2u * size); // colour and mask rows
    PutU16(&image, 12, 1);
    PutU16(&image, 14, 32);
    for (int i = 0; i < size * size; ++i) {
        image.append(1, char(colour & 0xFF));
        image.append(1, char(colour >> 8 & 0xFF));
        image.append(1, char(colour >> 16 & 0xFF));
        image.append(1, char(0xFF));
    }
    image.append(size_t((size + 31) / 32 * 4) * size, '\0');
    return image;
}

inline std::string IconFile(const std::vector<IconSpec>& images) {
    std::string file(6 + 16 * images.size(), '\0');
    PutU16(&file, 2, 1);
    PutU16(&file, 4, uint16_t(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        const size_t entry = 6 + 16 * i;
        file[entry] = char(images[i].size);
        file[entry + 1] = char(images[i].size);
        // Planes and depth left 0, as many icon files do.
        PutU32(&file, entry + 8, uint32_t(images[i].data.size()));
        PutU32(&file, entry + 12, uint32_t(file.size()));
        file += images[i].data;
    }
    return file;
}

} // namespace fixtures
} // namespace zelkor
