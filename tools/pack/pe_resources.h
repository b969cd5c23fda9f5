// The resource tree of a PE image as a flat list (type, name, language,
// data), read from an image and written back as a resource section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pe_image.h"

namespace zelkor {

constexpr uint16_t kResourceIcon = 3;
constexpr uint16_t kResourceGroupIcon = 14;
constexpr uint16_t kResourceVersion = 16;

// A type or a name: a number, or a text (UTF-16 code units, stored as the
// image has them; resource compilers store names in capitals).
struct ResourceId {
    bool isName = false;
    uint16_t number = 0;
    std::u16string name;

    bool operator==(const ResourceId& other) const;
    bool operator<(const ResourceId& other) const;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    uint16_t language = 0;
    uint32_t codePage = 0;
    std::string data;
};

ResourceId ResourceNumber(uint16_t number);

// Every leaf of the image's resource tree. False with a reason when the
// tree is malformed (offsets outside the section, more than three levels,
// data outside the image).
bool ReadResources(const std::string& image, std::vector<ResourceEntry>* entries,
                   std::string* error);

// The content of a resource section at `sectionRva`: directories sorted as
// the loader searches them (names before numbers, each ascending), then the
// names, the data entries and the data.
std::string BuildResourceSection(std::vector<ResourceEntry> entries, uint32_t sectionRva);

} // namespace zelkor
