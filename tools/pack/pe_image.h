// The parts of a PE image that the builder rewrites: the section table and
// the data directories. Read from bytes, checked against them, never trusted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "package/byte_source.h"

namespace zelkor {

// Where an installer's PE checksum lies: its PE header is at 0x100 (PE32
// and PE32+ alike), the checksum 64 bytes into the optional header.
constexpr uint32_t kInstallerPeChecksumOffset = 0x100 + 24 + 64;

struct PeSection {
    std::string name;
    uint32_t virtualSize = 0;
    uint32_t virtualAddress = 0;
    uint32_t rawSize = 0;
    uint32_t rawPointer = 0;
    // Where its 40-byte entry of the section table lies in the file.
    uint32_t entryOffset = 0;
};

struct PeLayout {
    uint32_t peOffset = 0;
    uint32_t optionalOffset = 0;
    bool pe32Plus = false;
    uint32_t fileAlignment = 0;
    uint32_t sectionAlignment = 0;
    uint32_t sizeOfHeaders = 0;
    uint32_t dataDirectoryOffset = 0;
    uint32_t dataDirectoryCount = 0;
    std::vector<PeSection> sections;
};

// Data directory slots the builder knows.
constexpr uint32_t kDirResources = 2;
constexpr uint32_t kDirSecurity = 4;
constexpr uint32_t kDirBaseRelocations = 5;

uint16_t GetU16(const std::string& bytes, size_t at);
uint32_t GetU32(const std::string& bytes, size_t at);
void PutU16(std::string* bytes, size_t at, uint16_t v);
void PutU32(std::string* bytes, size_t at, uint32_t v);

// False with a reason when the headers do not describe sections that lie
// within `image`, in order, aligned as the headers say.
bool ReadPeLayout(const std::string& image, PeLayout* layout, std::string* error);

// Address and size of data directory `index` (0, 0 when the image has none).
uint32_t DirectoryRva(const std::string& image, const PeLayout& layout, uint32_t index);
uint32_t DirectorySize(const std::string& image, const PeLayout& layout, uint32_t index);

// The section holding `rva`, or null.
const PeSection* SectionAt(const PeLayout& layout, uint32_t rva);

// Replaces the resource section's content with `content` (built for the
// section's address) and moves the only section that may follow it, the
// base relocations, behind it. Sizes, the image size and a non-zero
// checksum are set anew. False with a reason for an image whose resource
// section is followed by anything else, or that carries a signature.
bool ReplaceResourceSection(const std::string& image, const std::string& content,
                            std::string* rebuilt, std::string* error);

// The PE checksum of `image` with the field itself taken as zero.
uint32_t PeChecksum(const std::string& image, uint32_t checksumOffset);
// The same over a whole file, read in pieces (an installer of any size).
uint32_t PeChecksum(ByteSource& file, uint64_t checksumOffset);
// Sets a non-zero checksum field anew after a change (linkers leave it 0
// unless asked; then it stays 0). False for no PE image.
bool RefreshPeChecksum(std::string* image);

} // namespace zelkor
