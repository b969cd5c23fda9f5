/*
 * Parses and checks a PE image's headers and section table into a PeLayout, and rebuilds an image
 * with a new resource section. ReadPeLayout comes first in every path: DirectoryRva, DirectorySize
 * and SectionAt only read through offsets and sections it has already checked against the bytes.
 * ReplaceResourceSection copies everything up to the resource data and appends the new content
 * padded to the file alignment. It moves a trailing relocation section behind that content,
 * patches sizes and addresses in the copy, and ends with RefreshPeChecksum, which parses the
 * rebuilt bytes again. The GetU/PutU helpers index the string directly, so callers must keep every
 * offset inside it.
 */
#include "pe_image.h"

#include <algorithm>

#include "fail.h"

namespace zelkor {
namespace {

// Each section table entry is 40 bytes: virtual size at 8, virtual address at 12, raw size at 16
// and raw pointer at 20, as read below.
constexpr uint32_t kSectionEntrySize = 40;
// A larger section count is rejected, while a larger directory count is clamped to 16.
constexpr uint32_t kMaxSections = 96;
constexpr uint32_t kMaxDirectories = 16;
// Offsets in the optional header, the same in PE32 and PE32+ unless noted.
constexpr uint32_t kOptInitializedData = 8;
constexpr uint32_t kOptSectionAlignment = 32;
constexpr uint32_t kOptFileAlignment = 36;
constexpr uint32_t kOptSizeOfImage = 56;
constexpr uint32_t kOptSizeOfHeaders = 60;
constexpr uint32_t kOptChecksum = 64;
// The directory array starts four bytes after this count field; the field lies 16 bytes later in
// PE32+ because several optional header fields there are 64-bit.
constexpr uint32_t kOptDirectoryCount32 = 92;
constexpr uint32_t kOptDirectoryCount64 = 108;

// Zero is excluded explicitly, since v & (v - 1) is 0 for it too.
bool PowerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// Rounds up to a multiple of a non-zero alignment; e.g. 5000 with 512 gives (5000 + 511) / 512 *
// 512 = 5120.
uint64_t AlignUp(uint64_t v, uint32_t alignment) {
    return (v + alignment - 1) / alignment * alignment;
}

// A section with no stored bytes ends at 0, so it never counts as reaching past the file or into
// another section's data, whatever its raw pointer says.
uint64_t RawEnd(const PeSection& s) {
    return s.rawSize == 0 ? 0 : uint64_t(s.rawPointer) + s.rawSize;
}

} // namespace

uint16_t GetU16(const std::string& bytes, size_t at) {
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

uint32_t GetU32(const std::string& bytes, size_t at) {
    return uint32_t(GetU16(bytes, at)) | uint32_t(GetU16(bytes, at + 2)) << 16;
}

// Writes in place without growing the string, so the bytes must already exist.
void PutU16(std::string* bytes, size_t at, uint16_t v) {
    (*bytes)[at] = char(v & 0xFF);
    (*bytes)[at + 1] = char(v >> 8);
}

void PutU32(std::string* bytes, size_t at, uint32_t v) {
    PutU16(bytes, at, uint16_t(v & 0xFFFF));
    PutU16(bytes, at + 2, uint16_t(v >> 16));
}

// *layout is set only on success. Each read is covered by an earlier bound: the 0x40-byte DOS
// header, then 24 bytes of PE header, then the whole section table, which also covers every
// optional header field read here.
bool ReadPeLayout(const std::string& image, PeLayout* layout, std::string* error) {
    const uint64_t size = image.size();
    if (size < 0x40 || image[0] != 'M' || image[1] != 'Z') return Fail(error, "no MZ header");
    PeLayout l;
    l.peOffset = GetU32(image, 0x3C);
    // The loader wants the header on a 32-bit boundary, and so do its fields.
    if (l.peOffset % 4 != 0 || uint64_t(l.peOffset) + 24 > size ||
        image.compare(l.peOffset, 4, std::string("PE\0\0", 4)))
        return Fail(error, "no PE signature where the DOS header points");
    // Offsets 6 and 20 in the 24-byte PE header hold the section count and the optional header
    // size.
    const uint32_t sectionCount = GetU16(image, l.peOffset + 6);
    const uint32_t optionalSize = GetU16(image, l.peOffset + 20);
    l.optionalOffset = l.peOffset + 24;
    // Computed in 64 bits so a large optional size or section count cannot wrap past the size
    // check.
    const uint64_t tableOffset = uint64_t(l.optionalOffset) + optionalSize;
    const uint64_t tableEnd = tableOffset + uint64_t(kSectionEntrySize) * sectionCount;
    if (sectionCount == 0 || sectionCount > kMaxSections || tableEnd > size)
        return Fail(error, "a section table that does not fit the file");
    if (optionalSize < 2) return Fail(error, "no optional header");
    const uint16_t magic = GetU16(image, l.optionalOffset);
    if (magic != 0x10B && magic != 0x20B) return Fail(error, "an optional header of unknown kind");
    l.pe32Plus = magic == 0x20B;
    const uint32_t countField = l.pe32Plus ? kOptDirectoryCount64 : kOptDirectoryCount32;
    if (optionalSize < countField + 4) return Fail(error, "a short optional header");
    l.dataDirectoryOffset = l.optionalOffset + countField + 4;
    l.dataDirectoryCount = std::min(GetU32(image, l.optionalOffset + countField), kMaxDirectories);
    // The directories must end before the section table starts, that is, inside the optional
    // header.
    if (l.dataDirectoryOffset + 8ull * l.dataDirectoryCount > tableOffset)
        return Fail(error, "data directories beyond the optional header");
    l.sectionAlignment = GetU32(image, l.optionalOffset + kOptSectionAlignment);
    l.fileAlignment = GetU32(image, l.optionalOffset + kOptFileAlignment);
    l.sizeOfHeaders = GetU32(image, l.optionalOffset + kOptSizeOfHeaders);
    // Both alignments being powers of two keeps AlignUp and the modulo checks exact; the file
    // alignment may not exceed the section alignment or 64 KiB.
    if (!PowerOfTwo(l.fileAlignment) || !PowerOfTwo(l.sectionAlignment) ||
        l.fileAlignment > l.sectionAlignment || l.fileAlignment > 0x10000)
        return Fail(error, "alignments that are no powers of two");
    // sizeOfHeaders must cover the section table and lie within the file; each section's stored
    // data must then start at or after it.
    if (l.sizeOfHeaders < tableEnd || l.sizeOfHeaders > size)
        return Fail(error, "headers that do not hold the section table");

    // End of the previous section's address range, rounded up to the section alignment; each
    // section must start at or after it, so addresses ascend without overlap.
    uint32_t lastAddress = 0;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint32_t at = uint32_t(tableOffset) + i * kSectionEntrySize;
        PeSection s;
        s.name = image.substr(at, 8);
        // An 8-character name has no terminator; find then returns npos and substr keeps all 8
        // bytes.
        s.name = s.name.substr(0, s.name.find('\0'));
        s.virtualSize = GetU32(image, at + 8);
        s.virtualAddress = GetU32(image, at + 12);
        s.rawSize = GetU32(image, at + 16);
        s.rawPointer = GetU32(image, at + 20);
        s.entryOffset = at;
        if (RawEnd(s) > size) return Fail(error, "a section that runs past the end of the file");
        if (s.rawSize != 0 && s.rawPointer < l.sizeOfHeaders)
            return Fail(error, "a section whose data lies in the headers");
        if (s.virtualAddress < lastAddress || s.virtualAddress % l.sectionAlignment != 0)
            return Fail(error, "sections out of order or unaligned");
        // A zero virtual size still takes one alignment unit. The clamp to 32 bits makes any
        // section after one that reaches the top of the address space fail the order check instead
        // of wrapping.
        lastAddress = uint32_t(std::min<uint64_t>(
            s.virtualAddress + AlignUp(std::max(s.virtualSize, 1u), l.sectionAlignment),
            0xFFFFFFFFu));
        l.sections.push_back(s);
    }
    *layout = std::move(l);
    return true;
}

// Slots past the declared count give 0, so callers treat a missing directory like an empty one.
uint32_t DirectoryRva(const std::string& image, const PeLayout& layout, uint32_t index) {
    return index < layout.dataDirectoryCount ? GetU32(image, layout.dataDirectoryOffset + 8 * index)
                                             : 0;
}

uint32_t DirectorySize(const std::string& image, const PeLayout& layout, uint32_t index) {
    return index < layout.dataDirectoryCount
               ? GetU32(image, layout.dataDirectoryOffset + 8 * index + 4)
               : 0;
}

// A section covers the larger of its virtual and raw sizes, so an address in stored bytes beyond
// the virtual size still maps to it; the first match in table order is returned.
const PeSection* SectionAt(const PeLayout& layout, uint32_t rva) {
    for (const PeSection& s : layout.sections) {
        const uint32_t extent = std::max(s.virtualSize, s.rawSize);
        if (rva >= s.virtualAddress && rva - s.virtualAddress < extent) return &s;
    }
    return nullptr;
}

// Sums 16-bit little-endian words with end-around carry, skipping the checksum field's two words,
// then adds the file length. With the field elsewhere, bytes 01 02 03 give 0x0201 + 0x0003 =
// 0x0204, plus length 3 gives 0x0207.
uint32_t PeChecksum(const std::string& image, uint32_t checksumOffset) {
    uint64_t sum = 0;
    for (size_t at = 0; at < image.size(); at += 2) {
        if (at == checksumOffset || at == checksumOffset + 2) continue;
        uint32_t word = uint8_t(image[at]);
        if (at + 1 < image.size()) word |= uint32_t(uint8_t(image[at + 1])) << 8;
        sum += word;
        // Folding after every word keeps sum under 0x10000 plus one word, so it cannot overflow.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return uint32_t(sum + image.size());
}

// Reads 1 MiB pieces; a read returning 0 stops the loop, and the full Size() is still added at the
// end.
uint32_t PeChecksum(ByteSource& file, uint64_t checksumOffset) {
    const uint64_t size = file.Size();
    std::vector<char> buffer(1 << 20);
    uint64_t sum = 0;
    for (uint64_t offset = 0; offset < size;) {
        const uint32_t got = file.ReadAt(offset, buffer.data(), uint32_t(buffer.size()));
        if (got == 0) break;
        // Pieces are of even length but the last, so words never straddle.
        for (uint32_t i = 0; i < got; i += 2) {
            const uint64_t at = offset + i;
            if (at == checksumOffset || at == checksumOffset + 2) continue;
            uint32_t word = uint8_t(buffer[i]);
            if (i + 1 < got) word |= uint32_t(uint8_t(buffer[i + 1])) << 8;
            sum += word;
            sum = (sum & 0xFFFF) + (sum >> 16);
        }
        offset += got;
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return uint32_t(sum + size);
}

// image is left unchanged and *rebuilt is set only on success. The resource section is the one
// whose address equals the resource directory's, so a directory starting inside a section is
// refused.
bool ReplaceResourceSection(const std::string& image, const std::string& content,
                            std::string* rebuilt, std::string* error) {
    PeLayout l;
    if (!ReadPeLayout(image, &l, error)) return false;
    // A signature would no longer match the rewritten bytes, so signed images are refused.
    if (DirectoryRva(image, l, kDirSecurity) != 0 || DirectorySize(image, l, kDirSecurity) != 0)
        return Fail(error, "it is signed: brand the unsigned stub, then sign the installer");
    const uint32_t resources = DirectoryRva(image, l, kDirResources);
    size_t r = 0;
    while (r < l.sections.size() && l.sections[r].virtualAddress != resources)
        ++r;
    if (resources == 0 || r == l.sections.size())
        return Fail(error, "its resources do not form a section of their own");
    const PeSection rsrc = l.sections[r];
    const uint32_t relocations = DirectoryRva(image, l, kDirBaseRelocations);
    // Only the relocations may follow: nothing refers to where they lie
    // but their directory entry.
    const bool relocFollows = r + 2 == l.sections.size() &&
                              SectionAt(l, relocations) == &l.sections[r + 1] &&
                              l.sections[r + 1].rawPointer >= RawEnd(rsrc);
    // The resources must be the last section, or the one right before a relocation section whose
    // data lies behind the resource data.
    if (r + 1 != l.sections.size() && !relocFollows)
        return Fail(error, "its resource section is followed by sections other than relocations");
    // lastRawEnd marks where stored section data ends, so any bytes after it can be carried over;
    // no earlier section may have data reaching into the resource data, which is cut away.
    uint64_t lastRawEnd = 0;
    for (size_t i = 0; i < l.sections.size(); ++i) {
        lastRawEnd = std::max(lastRawEnd, RawEnd(l.sections[i]));
        if (i < r && RawEnd(l.sections[i]) > rsrc.rawPointer)
            return Fail(error, "a section's data lies behind the resources");
    }
    // The 256 MiB cap keeps the 32-bit sizes and the address sums below from overflowing.
    if (rsrc.rawSize == 0 || content.empty() || content.size() > 0x10000000)
        return Fail(error, "an empty resource section");

    // E.g. 5000 content bytes with a 512-byte file alignment give a raw size of 5120, the 120
    // extra bytes zero-filled.
    const uint32_t newRaw = uint32_t(AlignUp(content.size(), l.fileAlignment));
    std::string out = image.substr(0, rsrc.rawPointer);
    out += content;
    out.resize(out.size() + (newRaw - content.size()), '\0');
    // In the entry, offset 8 is the virtual size and 16 the raw size; the directory's size field
    // is 4 bytes after its address. The section's address and raw pointer stay, which is why
    // content must be built for that address.
    PutU32(&out, rsrc.entryOffset + 8, uint32_t(content.size()));
    PutU32(&out, rsrc.entryOffset + 16, newRaw);
    PutU32(&out, l.dataDirectoryOffset + 8 * kDirResources + 4, uint32_t(content.size()));

    // last is whichever section ends the image; it sets SizeOfImage below.
    PeSection last = rsrc;
    last.virtualSize = uint32_t(content.size());
    if (relocFollows) {
        const PeSection& reloc = l.sections[r + 1];
        // The relocations move to the first section-aligned address after the new content; e.g.
        // resources at 0x5000 with 0x1234 bytes and 0x1000 alignment place them at 0x7000.
        const uint64_t address =
            AlignUp(uint64_t(rsrc.virtualAddress) + content.size(), l.sectionAlignment);
        if (address + reloc.virtualSize > 0x7FFFFFFF) return Fail(error, "an image too large");
        PutU32(&out, reloc.entryOffset + 12, uint32_t(address));
        // Their data is appended right after the padded resources, so the raw pointer is the
        // current output size; with no stored data the pointer is 0.
        PutU32(&out, reloc.entryOffset + 20, reloc.rawSize ? uint32_t(out.size()) : 0);
        // The directory keeps its offset within the section: one 0x10 into the old section lands
        // at address + 0x10.
        PutU32(&out, l.dataDirectoryOffset + 8 * kDirBaseRelocations,
               uint32_t(address + (relocations - reloc.virtualAddress)));
        out.append(image, reloc.rawPointer, reloc.rawSize);
        last = reloc;
        last.virtualAddress = uint32_t(address);
    }
    // Bytes after the last section (none in our stub) stay behind it.
    if (lastRawEnd < image.size()) out.append(image, lastRawEnd, std::string::npos);

    // SizeOfImage reaches the end of the last section, using the larger of its virtual and raw
    // sizes, rounded to the section alignment.
    const uint64_t imageSize =
        AlignUp(uint64_t(last.virtualAddress) + std::max(last.virtualSize, last.rawSize),
                l.sectionAlignment);
    PutU32(&out, l.optionalOffset + kOptSizeOfImage, uint32_t(imageSize));
    const uint32_t initialized = GetU32(out, l.optionalOffset + kOptInitializedData);
    // Initialized data changes by the difference in raw size; unsigned wraparound makes a shrink
    // come out right too.
    PutU32(&out, l.optionalOffset + kOptInitializedData, initialized - rsrc.rawSize + newRaw);
    // Parsing the patched bytes again also checks that the new headers still describe a valid
    // layout.
    if (!RefreshPeChecksum(&out)) return Fail(error, "an image that no longer reads");
    *rebuilt = std::move(out);
    return true;
}

// A zero checksum field stays zero; only a non-zero one is recomputed. False only when the image
// no longer parses.
bool RefreshPeChecksum(std::string* image) {
    PeLayout l;
    std::string error;
    if (!ReadPeLayout(*image, &l, &error)) return false;
    const uint32_t at = l.optionalOffset + kOptChecksum;
    if (GetU32(*image, at) != 0) PutU32(image, at, PeChecksum(*image, at));
    return true;
}

} // namespace zelkor
