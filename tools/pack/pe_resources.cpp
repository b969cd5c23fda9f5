/*
 * Reads a PE resource tree into a flat list of entries and writes such a list back as the bytes of
 * a resource section. TreeReader walks the type, name and language levels recursively from the
 * root, checks every offset against the section's stored bytes and copies each leaf's data out of
 * the image. BuildResourceSection sorts the entries in loader search order, drops duplicates and
 * hands them to SectionWriter. SectionWriter lays out all directories breadth first, then the
 * names, data entries and data, and patches each directory entry once the place it points to is
 * known.
 */
#include "pe_resources.h"

#include <algorithm>

namespace zelkor {
namespace {

// The high bit marks a name offset in an entry's name field and a subdirectory offset in its
// target field; the other bits are offsets from the tree's root.
constexpr uint32_t kSubdirectoryBit = 0x80000000u;
// A directory header holds its named and numbered entry counts at offsets 12 and 14; a data entry
// holds address, size and code page.
constexpr uint32_t kDirectoryHeader = 16;
constexpr uint32_t kDirectoryEntry = 8;
constexpr uint32_t kDataEntry = 16;
// A tree may point many entries at one subdirectory: what it unfolds to
// is bounded, not only what it stores.
constexpr size_t kMaxLeaves = 4096;
// Total data copied out, summed over every leaf reached, including leaves reached again through
// shared subdirectories.
constexpr uint64_t kMaxDataBytes = 64ull << 20;

class TreeReader {
  public:
    // base is the file offset of the tree's root, size the stored bytes from there to the
    // section's end; image and layout are held by reference and must outlive the reader.
    TreeReader(const std::string& image, const PeLayout& layout, uint64_t base, uint64_t size)
        : image_(image), layout_(layout), base_(base), size_(size) {}

    bool Read(std::vector<ResourceEntry>* entries, std::string* error) {
        ResourceEntry path;
        if (!Directory(0, 0, path, entries)) {
            *error = why_;
            return false;
        }
        return true;
    }

  private:
    bool Fail(const char* why) {
        why_ = std::string("its resources: ") + why;
        return false;
    }
    // Written as length <= size_ - offset so a large offset plus length cannot wrap.
    bool Inside(uint64_t offset, uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }

    // Numbered ids must fit 16 bits; a name is a 16-bit length followed by that many UTF-16 units,
    // all inside the section.
    bool Name(uint32_t field, ResourceId* id) {
        id->isName = (field & kSubdirectoryBit) != 0;
        if (!id->isName) {
            if (field > 0xFFFF) return Fail("an entry number above 65535");
            id->number = uint16_t(field);
            return true;
        }
        const uint64_t at = field & ~kSubdirectoryBit;
        if (!Inside(at, 2)) return Fail("a name outside the section");
        const uint32_t length = GetU16(image_, base_ + at);
        if (!Inside(at + 2, 2ull * length)) return Fail("a name outside the section");
        id->name.clear();
        for (uint32_t i = 0; i < length; ++i)
            id->name += char16_t(GetU16(image_, base_ + at + 2 + 2 * i));
        return true;
    }

    // Level 0 holds types, 1 names and 2 languages; path carries the type and name chosen above
    // into each leaf, where a copy is pushed. Since level 2 must point at data entries, recursion
    // never goes deeper than three levels, even when offsets loop.
    bool Directory(uint64_t at, int level, ResourceEntry& path,
                   std::vector<ResourceEntry>* entries) {
        if (!Inside(at, kDirectoryHeader)) return Fail("a directory outside the section");
        // Named and numbered entries are counted apart in the header but read alike here.
        const uint64_t count =
            uint64_t(GetU16(image_, base_ + at + 12)) + GetU16(image_, base_ + at + 14);
        if (!Inside(at + kDirectoryHeader, count * kDirectoryEntry))
            return Fail("a directory outside the section");
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t entry = base_ + at + kDirectoryHeader + i * kDirectoryEntry;
            ResourceId id;
            if (!Name(GetU32(image_, entry), &id)) return false;
            const uint32_t target = GetU32(image_, entry + 4);
            const bool subdirectory = (target & kSubdirectoryBit) != 0;
            if (subdirectory != (level < 2)) return Fail("a tree that is not three levels deep");
            if (level == 0) path.type = id;
            if (level == 1) path.name = id;
            if (level == 2) {
                if (id.isName) return Fail("a language given by name");
                path.language = id.number;
                if (!Leaf(target, path, entries)) return false;
            } else if (!Directory(target & ~kSubdirectoryBit, level + 1, path, entries)) {
                return false;
            }
        }
        return true;
    }

    // The data address is an image address, not a tree offset, and must lie in some section's
    // stored bytes. E.g. a section at 0x3000 with 0x200 stored bytes accepts rva 0x3100 with a
    // length up to 0x100.
    bool Leaf(uint64_t at, ResourceEntry& path, std::vector<ResourceEntry>* entries) {
        if (!Inside(at, kDataEntry)) return Fail("a data entry outside the section");
        const uint32_t rva = GetU32(image_, base_ + at);
        const uint32_t length = GetU32(image_, base_ + at + 4);
        const PeSection* section = SectionAt(layout_, rva);
        if (!section || rva - section->virtualAddress > section->rawSize ||
            length > section->rawSize - (rva - section->virtualAddress))
            return Fail("data outside the image's stored sections");
        dataBytes_ += length;
        // Checked before pushing, so at most 4096 leaves are kept.
        if (entries->size() == kMaxLeaves || dataBytes_ > kMaxDataBytes)
            return Fail("more entries than a stub carries");
        path.codePage = GetU32(image_, base_ + at + 8);
        path.data = image_.substr(section->rawPointer + (rva - section->virtualAddress), length);
        entries->push_back(path);
        return true;
    }

    const std::string& image_;
    const PeLayout& layout_;
    const uint64_t base_;
    const uint64_t size_;
    uint64_t dataBytes_ = 0;
    std::string why_;
};

void AppendZeros(std::string* out, size_t count) {
    out->append(count, '\0');
}

// Adds zeros up to the next multiple of alignment, or none when already aligned.
void AlignTo(std::string* out, size_t alignment) {
    AppendZeros(out, (alignment - out->size() % alignment) % alignment);
}

// One directory level: its ids in order, each with the entries below it.
using Level = std::vector<std::pair<ResourceId, std::vector<const ResourceEntry*>>>;

// Entries must be sorted so that equal ids are adjacent; each run of one id becomes one group, in
// order, with the language number turned into an id at level 2.
Level Group(const std::vector<const ResourceEntry*>& entries, int level) {
    Level groups;
    for (const ResourceEntry* e : entries) {
        const ResourceId id = level == 0   ? e->type
                              : level == 1 ? e->name
                                           : ResourceNumber(e->language);
        if (groups.empty() || !(groups.back().first == id)) groups.push_back({id, {}});
        groups.back().second.push_back(e);
    }
    return groups;
}

class SectionWriter {
  public:
    explicit SectionWriter(uint32_t rva) : rva_(rva) {}

    // Offsets in out_ are from the section start, so data entry addresses add rva_; each piece of
    // data follows all data entries and starts 8-aligned.
    std::string Write(const std::vector<const ResourceEntry*>& sorted) {
        // Directories first, breadth first; their entries are patched once
        // the names, data entries and data have places.
        Directory(sorted, 0);
        // pending_ grows while it is walked, since filling a directory queues its subdirectories,
        // which gives the breadth-first order; FillDirectory takes its argument by value because
        // push_back may move the vector's storage.
        for (size_t i = 0; i < pending_.size(); ++i)
            FillDirectory(pending_[i]);
        // Each name is 2-aligned, a length then its units, and its directory entry gets the name's
        // offset with the high bit set.
        for (auto& name : names_) {
            AlignTo(&out_, 2);
            PutU32(&out_, name.first, uint32_t(out_.size()) | kSubdirectoryBit);
            AppendZeros(&out_, 2);
            PutU16(&out_, out_.size() - 2, uint16_t(name.second.size()));
            for (char16_t c : name.second) {
                AppendZeros(&out_, 2);
                PutU16(&out_, out_.size() - 2, uint16_t(c));
            }
        }
        AlignTo(&out_, 4);
        const size_t dataEntries = out_.size();
        // All data entries are reserved as one block, so entry i's place is fixed before any data
        // is appended.
        AppendZeros(&out_, leaves_.size() * kDataEntry);
        for (size_t i = 0; i < leaves_.size(); ++i) {
            AlignTo(&out_, 8);
            const size_t entry = dataEntries + i * kDataEntry;
            PutU32(&out_, leaves_[i].first, uint32_t(entry));
            PutU32(&out_, entry, rva_ + uint32_t(out_.size()));
            PutU32(&out_, entry + 4, uint32_t(leaves_[i].second->data.size()));
            PutU32(&out_, entry + 8, leaves_[i].second->codePage);
            out_ += leaves_[i].second->data;
        }
        AlignTo(&out_, 8);
        return std::move(out_);
    }

  private:
    struct PendingDirectory {
        size_t at;
        int level;
        Level groups;
    };

    // Reserves the header and entries as zeros, records the named and numbered counts, queues the
    // directory and returns its offset.
    size_t Directory(const std::vector<const ResourceEntry*>& entries, int level) {
        PendingDirectory d{out_.size(), level, Group(entries, level)};
        AppendZeros(&out_, kDirectoryHeader + d.groups.size() * kDirectoryEntry);
        uint16_t named = 0;
        for (const auto& g : d.groups)
            named = uint16_t(named + (g.first.isName ? 1 : 0));
        PutU16(&out_, d.at + 12, named);
        PutU16(&out_, d.at + 14, uint16_t(d.groups.size() - named));
        pending_.push_back(std::move(d));
        return pending_.back().at;
    }

    // Numbered ids are written at once, while named ones are queued so their text goes after all
    // directories. At level 2 a group's first entry is the leaf; BuildResourceSection has already
    // removed duplicates.
    void FillDirectory(PendingDirectory d) {
        for (size_t i = 0; i < d.groups.size(); ++i) {
            const size_t entry = d.at + kDirectoryHeader + i * kDirectoryEntry;
            const ResourceId& id = d.groups[i].first;
            if (id.isName)
                names_.push_back({entry, id.name});
            else
                PutU32(&out_, entry, id.number);
            if (d.level < 2)
                PutU32(&out_, entry + 4,
                       uint32_t(Directory(d.groups[i].second, d.level + 1)) | kSubdirectoryBit);
            else
                leaves_.push_back({entry + 4, d.groups[i].second.front()});
        }
    }

    const uint32_t rva_;
    std::string out_;
    std::vector<PendingDirectory> pending_;
    std::vector<std::pair<size_t, std::u16string>> names_;
    std::vector<std::pair<size_t, const ResourceEntry*>> leaves_;
};

} // namespace

// Ids of different kinds are never equal; the member a kind does not use is ignored.
bool ResourceId::operator==(const ResourceId& other) const {
    return isName == other.isName && (isName ? name == other.name : number == other.number);
}

// Names sort before numbers, names by code units and numbers by value.
bool ResourceId::operator<(const ResourceId& other) const {
    if (isName != other.isName) return isName;
    return isName ? name < other.name : number < other.number;
}

ResourceId ResourceNumber(uint16_t number) {
    ResourceId id;
    id.number = number;
    return id;
}

bool ReadResources(const std::string& image, std::vector<ResourceEntry>* entries,
                   std::string* error) {
    PeLayout layout;
    if (!ReadPeLayout(image, &layout, error)) return false;
    const uint32_t rva = DirectoryRva(image, layout, kDirResources);
    const PeSection* section = SectionAt(layout, rva);
    if (rva == 0 || !section || rva - section->virtualAddress >= section->rawSize) {
        *error = "it carries no resources";
        return false;
    }
    const uint32_t into = rva - section->virtualAddress;
    std::vector<ResourceEntry> found;
    TreeReader reader(image, layout, uint64_t(section->rawPointer) + into, section->rawSize - into);
    if (!reader.Read(&found, error)) return false;
    *entries = std::move(found);
    return true;
}

// entries is taken by value, so the pointers in sorted point into this copy, which lives until
// Write returns; stable_sort keeps input order among equal keys, which decides which duplicate
// unique keeps.
std::string BuildResourceSection(std::vector<ResourceEntry> entries, uint32_t sectionRva) {
    std::vector<const ResourceEntry*> sorted;
    for (const ResourceEntry& e : entries)
        sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ResourceEntry* a, const ResourceEntry* b) {
                         if (!(a->type == b->type)) return a->type < b->type;
                         if (!(a->name == b->name)) return a->name < b->name;
                         return a->language < b->language;
                     });
    // One leaf per (type, name, language): a later duplicate is dropped.
    sorted.erase(std::unique(sorted.begin(), sorted.end(),
                             [](const ResourceEntry* a, const ResourceEntry* b) {
                                 return a->type == b->type && a->name == b->name &&
                                        a->language == b->language;
                             }),
                 sorted.end());
    return SectionWriter(sectionRva).Write(sorted);
}

} // namespace zelkor
