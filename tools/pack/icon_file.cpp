/*
 * Reads an icon file's directory into one IconImage per entry and builds the group-icon resource
 * that lists those images by resource id. ReadIconFile checks every entry before it replaces the
 * caller's list, so on failure *images is left as it was. IconGroupResource reuses each entry's 12
 * shared bytes unchanged and appends a 2-byte id to each.
 */
#include "icon_file.h"

#include "fail.h"
#include "pe_image.h"

namespace zelkor {
namespace {

constexpr size_t kDirectoryHeader = 6;
// A file directory entry holds the 12 shared bytes, then a 4-byte offset of the image within the
// file.
constexpr size_t kFileEntry = 16;
// A group entry holds the same 12 bytes, then a 2-byte icon resource id in place of the offset.
constexpr size_t kGroupEntry = 14;
constexpr size_t kBitmapHeader = 40;
// Windows knows no icon group larger than this; real files carry a dozen.
constexpr uint32_t kMaxImages = 255;
const char kPngSignature[] = "\x89PNG\r\n\x1A\n";

} // namespace

bool ReadIconFile(const std::string& file, std::vector<IconImage>* images, std::string* error) {
    if (file.size() < kDirectoryHeader || GetU16(file, 0) != 0 || GetU16(file, 2) != 1)
        return Fail(error, "not an icon file (.ico)");
    const uint32_t count = GetU16(file, 4);
    if (count == 0 || count > kMaxImages) return Fail(error, "an icon file without images");
    if (file.size() < kDirectoryHeader + count * kFileEntry)
        return Fail(error, "an icon file cut short in its directory");
    std::vector<IconImage> found;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = kDirectoryHeader + i * kFileEntry;
        // Both values are widened to 64 bits, so offset + size cannot wrap around and slip past
        // the bounds check.
        const uint64_t size = GetU32(file, entry + 8);
        const uint64_t offset = GetU32(file, entry + 12);
        if (offset + size > file.size() || size < kBitmapHeader)
            return Fail(error, "image " + std::to_string(i + 1) + " lies outside the icon file");
        IconImage image;
        image.entry = file.substr(entry, 12);
        image.data = file.substr(offset, size);
        const bool png = image.data.compare(0, 8, kPngSignature, 8) == 0;
        if (!png && GetU32(image.data, 0) != kBitmapHeader)
            return Fail(error, "image " + std::to_string(i + 1) + " is neither a bitmap nor PNG");
        // Icon files often leave planes and depth 0; the loader picks an
        // image by them, so they are taken from the image where they are.
        if (GetU16(image.entry, 4) == 0) PutU16(&image.entry, 4, 1);
        // A bitmap's bit count sits at byte 14 of its BITMAPINFOHEADER, after size, width, height
        // and planes. PNG images are given 32.
        if (GetU16(image.entry, 6) == 0) PutU16(&image.entry, 6, png ? 32 : GetU16(image.data, 14));
        found.push_back(std::move(image));
    }
    *images = std::move(found);
    return true;
}

std::string IconGroupResource(const std::vector<IconImage>& images, uint16_t firstId) {
    // Bytes 0-1 stay zero and type 1 marks icons, the same header ReadIconFile accepts. With
    // firstId 1 and three images, the ids written are 1, 2 and 3.
    std::string group(kDirectoryHeader + images.size() * kGroupEntry, '\0');
    PutU16(&group, 2, 1);
    PutU16(&group, 4, uint16_t(images.size()));
    for (size_t i = 0; i < images.size(); ++i) {
        const size_t at = kDirectoryHeader + i * kGroupEntry;
        group.replace(at, 12, images[i].entry);
        PutU16(&group, at + 12, uint16_t(firstId + i));
    }
    return group;
}

} // namespace zelkor
