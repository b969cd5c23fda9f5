// The builder's branding: an icon file, a stub image to brand, or a version
// text, as zelkor-pack takes them from the publisher. The first byte picks
// which. Whatever it accepts, it writes an image that reads back whole, with
// the given icon and version information in it.
#include <vector>

#include "fuzz_check.h"
#include "icon_file.h"
#include "pe_image.h"
#include "pe_readback.h"
#include "pe_resources.h"
#include "stub_branding.h"

using namespace zelkor;

namespace {

const ResourceEntry* Find(const std::vector<ResourceEntry>& entries, uint16_t type) {
    for (const ResourceEntry& e : entries)
        if (!e.type.isName && e.type.number == type) return &e;
    return nullptr;
}

void IconFile(const std::string& file) {
    std::vector<IconImage> images;
    std::string error;
    if (!ReadIconFile(file, &images, &error)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    FUZZ_CHECK(!images.empty() && images.size() <= 255);
    for (const IconImage& image : images) {
        FUZZ_CHECK(image.entry.size() == 12);
        FUZZ_CHECK(GetU32(image.entry, 8) == image.data.size());
    }
    FUZZ_CHECK(IconGroupResource(images, 1).size() == 6 + 14 * images.size());
}

void StubImage(const std::string& image) {
    StubBranding branding;
    IconImage icon;
    icon.entry = std::string("\x01\x01\0\0\x01\0\x20\0\x30\0\0\0", 12);
    icon.data = std::string("\x28\0\0\0", 4) + std::string(44, '\0');
    branding.icon.push_back(icon);
    branding.versionStrings = {{"ProductName", "Fuzz"}, {"FileVersion", "1.2"}};
    std::string branded, error;
    if (!BrandStubImage(image, branding, &branded, &error)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    PeLayout layout;
    FUZZ_CHECK(ReadPeLayout(branded, &layout, &error));
    std::vector<ResourceEntry> entries;
    FUZZ_CHECK(ReadResources(branded, &entries, &error));
    // The first group, the one the shell shows, lists the new image.
    const ResourceEntry* group = Find(entries, kResourceGroupIcon);
    FUZZ_CHECK(group && group->data.size() == 6 + 14 && Find(entries, kResourceVersion));
    const uint16_t id = GetU16(group->data, 6 + 12);
    bool listed = false;
    for (const ResourceEntry& e : entries)
        listed = listed || (!e.type.isName && e.type.number == kResourceIcon && !e.name.isName &&
                            e.name.number == id && e.data == icon.data);
    FUZZ_CHECK(listed);
    // Branded again, it comes out the same: nothing of the first pass is left.
    std::string twice;
    FUZZ_CHECK(BrandStubImage(branded, branding, &twice, &error));
    FUZZ_CHECK(twice == branded);
}

void VersionText(const std::string& text) {
    std::string resource, error;
    if (!BuildVersionResource({{"Comments", text}}, &resource, &error)) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    FUZZ_CHECK(resource.size() == GetU16(resource, 0));
    const fixtures::VersionReadback back = fixtures::ReadVersion(resource);
    FUZZ_CHECK(back.ok && back.strings.count("Comments") == 1);
    // UTF-8 in, UTF-16 out: ASCII stays itself.
    bool ascii = true;
    for (char c : text)
        ascii = ascii && uint8_t(c) < 0x80;
    if (ascii) FUZZ_CHECK(back.strings.at("Comments") == std::u16string(text.begin(), text.end()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string input = fuzz::Bytes(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        StubImage(input);
        break;
    case 1:
        IconFile(input);
        break;
    default:
        VersionText(input);
    }
    return 0;
}
