/*
 * Rebrands a Windows PE stub. It reads the stub's resource tree, replaces the main icon group and
 * its images and/or the version resource, and rebuilds the resource section at the resource
 * directory's current address. It then updates the logical size in the DOS header and, last of
 * all, the PE checksum. BrandStubFromOptions loads the icon file, builds a StubBranding from the
 * command-line values and calls BrandStubImage, whose result replaces the image only on success.
 */
#include "stub_branding.h"

#include <algorithm>
#include <set>

#include "fail.h"
#include "file_io.h"
#include "package/trailer.h"
#include "pe_image.h"
#include "pe_resources.h"

namespace zelkor {
namespace {

// The language given to a new group or version resource when the stub has none of that type to
// copy it from.
constexpr uint16_t kEnglishUs = 0x0409;

bool IsType(const ResourceEntry& e, uint16_t type) {
    return !e.type.isName && e.type.number == type;
}

// The icon ids a group resource lists.
std::set<uint16_t> GroupIconIds(const std::string& group) {
    // The group data has a 6-byte header with the entry count at offset 4, then 14-byte entries
    // with the icon id at offset 12. A count larger than the data holds stops at the last whole
    // entry; for example, 20 bytes with a count of 2 yields one id.
    std::set<uint16_t> ids;
    if (group.size() < 6) return ids;
    const size_t count = GetU16(group, 4);
    for (size_t i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i)
        ids.insert(GetU16(group, 6 + 14 * i + 12));
    return ids;
}

bool ReplaceIcon(std::vector<ResourceEntry>& entries, const std::vector<IconImage>& images) {
    ResourceEntry group;
    group.type = ResourceNumber(kResourceGroupIcon);
    group.name.isName = true;
    group.name.name = u"MAINICON";
    group.language = kEnglishUs;
    // Group icons sort before every other entry, and groups among themselves sort by name, so
    // `first` is the lowest-named group when any group exists.
    const auto first = std::min_element(
        entries.begin(), entries.end(), [](const ResourceEntry& a, const ResourceEntry& b) {
            const bool ag = IsType(a, kResourceGroupIcon), bg = IsType(b, kResourceGroupIcon);
            return ag != bg ? ag : a.name < b.name;
        });
    if (first != entries.end() && IsType(*first, kResourceGroupIcon)) {
        group.name = first->name;
        group.language = first->language;
    }
    // The group's old images go, unless another group still lists them.
    std::set<uint16_t> dropped, kept;
    for (const ResourceEntry& e : entries) {
        if (!IsType(e, kResourceGroupIcon)) continue;
        for (uint16_t id : GroupIconIds(e.data))
            (e.name == group.name ? dropped : kept).insert(id);
    }
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const ResourceEntry& e) {
                                     if (IsType(e, kResourceGroupIcon)) return e.name == group.name;
                                     return IsType(e, kResourceIcon) && !e.name.isName &&
                                            dropped.count(e.name.number) &&
                                            !kept.count(e.name.number);
                                 }),
                  entries.end());
    std::set<uint16_t> used;
    for (const ResourceEntry& e : entries)
        if (IsType(e, kResourceIcon) && !e.name.isName) used.insert(e.name.number);
    uint32_t firstId = 1;
    // The loop bound grows with firstId, so the result is the lowest id at which a free run of
    // images.size() ids begins. For example, with used {1,2,5} and three images, firstId moves to
    // 2, 3 and then 6, and the new ids are 6, 7 and 8.
    for (uint32_t id = 1; id < firstId + images.size(); ++id)
        if (used.count(uint16_t(id))) firstId = id + 1;
    // Icon ids are 16-bit, so a run that would pass 0xFFFF fails rather than wrapping around.
    if (firstId + images.size() > 0x10000) return false;
    for (size_t i = 0; i < images.size(); ++i) {
        ResourceEntry icon;
        icon.type = ResourceNumber(kResourceIcon);
        icon.name = ResourceNumber(uint16_t(firstId + i));
        // The new images use the language of the group they belong to.
        icon.language = group.language;
        icon.data = images[i].data;
        entries.push_back(std::move(icon));
    }
    group.data = IconGroupResource(images, uint16_t(firstId));
    entries.push_back(std::move(group));
    return true;
}

void ReplaceVersion(std::vector<ResourceEntry>& entries, const std::string& resource) {
    ResourceEntry version;
    version.type = ResourceNumber(kResourceVersion);
    version.name = ResourceNumber(1);
    // The language of the first existing version resource is kept. Every version resource is then
    // removed, and one with id 1 takes their place.
    version.language = kEnglishUs;
    for (const ResourceEntry& e : entries)
        if (IsType(e, kResourceVersion)) {
            version.language = e.language;
            break;
        }
    entries.erase(
        std::remove_if(entries.begin(), entries.end(),
                       [](const ResourceEntry& e) { return IsType(e, kResourceVersion); }),
        entries.end());
    version.data = resource;
    entries.push_back(std::move(version));
}

std::string FileNameOf(const std::string& path) {
    // Both separators are accepted, so Windows and POSIX paths give the bare file name.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

bool BrandStubImage(const std::string& image, const StubBranding& branding, std::string* branded,
                    std::string* error) {
    std::vector<ResourceEntry> entries;
    if (!ReadResources(image, &entries, error)) return false;
    // An empty icon leaves the icon resources untouched.
    if (!branding.icon.empty() && !ReplaceIcon(entries, branding.icon))
        return Fail(error, "no icon numbers left for the new images");
    if (!branding.versionStrings.empty()) {
        VersionStrings strings = branding.versionStrings;
        const bool named = std::any_of(strings.begin(), strings.end(),
                                       [](const auto& s) { return s.first == "OriginalFilename"; });
        // An OriginalFilename given in the options takes precedence; otherwise the installer's
        // file name fills it, unless that is empty.
        if (!named && !branding.outputName.empty())
            strings.push_back({"OriginalFilename", branding.outputName});
        std::string resource;
        if (!BuildVersionResource(strings, &resource, error)) return false;
        ReplaceVersion(entries, resource);
    }
    PeLayout layout;
    if (!ReadPeLayout(image, &layout, error)) return false;
    const std::string section =
        BuildResourceSection(std::move(entries), DirectoryRva(image, layout, kDirResources));
    std::string out;
    if (!ReplaceResourceSection(image, section, &out, error)) return false;
    // The logical size the stub was built with covers the new image.
    if (out.size() > kPeHeaderOffset &&
        (GetU32(out, kLogicalSizeHighOffset) || GetU32(out, kLogicalSizeLowOffset))) {
        // Only a stub that already records a logical size (either half non-zero) gets it
        // rewritten, as the new length in the low half.
        PutU32(&out, kLogicalSizeHighOffset, 0);
        PutU32(&out, kLogicalSizeLowOffset, uint32_t(out.size()));
    }
    // Last: the checksum, where there is one, covers the logical size too.
    RefreshPeChecksum(&out);
    *branded = std::move(out);
    return true;
}

bool BrandStubFromOptions(const std::string& iconPath, const VersionStrings& versionStrings,
                          const std::string& outPath, std::string* image, std::string* error) {
    // With neither option given, the image is returned unchanged.
    if (iconPath.empty() && versionStrings.empty()) return true;
    StubBranding branding;
    branding.versionStrings = versionStrings;
    branding.outputName = FileNameOf(outPath);
    if (!iconPath.empty()) {
        std::string file;
        if (!ReadWholeFile(iconPath, &file, error)) return false;
        if (!ReadIconFile(file, &branding.icon, error))
            return Fail(error, iconPath + ": " + *error);
    }
    // `image` is both input and output; BrandStubImage assigns it only after every step has
    // succeeded.
    if (!BrandStubImage(*image, branding, image, error))
        return Fail(error, "cannot brand the stub: " + *error);
    return true;
}

} // namespace zelkor
