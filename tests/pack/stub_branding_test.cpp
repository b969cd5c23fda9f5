// The builder's branding of the stub: icon and version resources rewritten
// in the real i686 stub (when this build has one), read back as Windows
// reads them, and every bad input refused with a reason.
#include <gtest/gtest.h>

#include <algorithm>

#include "file_io.h"
#include "icon_file.h"
#include "package/agent_copy.h"
#include "package/byte_source.h"
#include "package/file_info.h"
#include "package/trailer.h"
#include "package_builder.h"
#include "pack_cli.h"
#include "pe_image.h"
#include "pe_readback.h"
#include "pe_resources.h"
#include "stub_branding.h"
#include "stub_location.h"
#include "temp_names.h"
#include "version_resource.h"

namespace zelkor {
namespace {

using fixtures::BitmapIconImage;
using fixtures::IconFile;
using fixtures::ReadVersion;

// The eight-byte PNG signature; only the first 8 bytes are used, not the terminating NUL.
const char kPng[] = "\x89PNG\r\n\x1A\n";

// Returns an empty string on any read or cut failure. The macro below takes an empty result to
// mean the test is skipped.
std::string ProductStub() {
    std::string file, error, image;
    if (!ReadWholeFile(ZELKOR_PRODUCT_STUB, &file, &error) || !StubImageOf(file, &image, &error))
        return std::string();
    return image;
}

// Declares the image as a const local. GTEST_SKIP returns from the test body when this build has
// no stub.
#define REQUIRE_PRODUCT_STUB(image)                                                                \
    const std::string image = ProductStub();                                                       \
    if (image.empty()) GTEST_SKIP() << "no i686 stub in this build (" ZELKOR_PRODUCT_STUB ")"

// Matches only numbered types, skipping named ones, and returns the first match or nullptr.
const ResourceEntry* Find(const std::vector<ResourceEntry>& entries, uint16_t type) {
    for (const ResourceEntry& e : entries)
        if (!e.type.isName && e.type.number == type) return &e;
    return nullptr;
}

// A failed read records a test failure and returns whatever entries were collected.
std::vector<ResourceEntry> Resources(const std::string& image) {
    std::vector<ResourceEntry> entries;
    std::string error;
    EXPECT_TRUE(ReadResources(image, &entries, &error)) << error;
    return entries;
}

std::vector<IconImage> Icon(const std::vector<fixtures::IconSpec>& specs) {
    std::vector<IconImage> images;
    std::string error;
    EXPECT_TRUE(ReadIconFile(IconFile(specs), &images, &error)) << error;
    return images;
}

std::string Section(const std::string& image, const PeSection& s) {
    return image.substr(s.rawPointer, s.rawSize);
}

// Type 24 is the Windows manifest type, which the stub must keep alongside its icon group and
// version resource.
TEST(StubBranding, TheShippedStubCarriesItsIconVersionAndManifest) {
    REQUIRE_PRODUCT_STUB(image);
    const std::vector<ResourceEntry> entries = Resources(image);
    const ResourceEntry* group = Find(entries, kResourceGroupIcon);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->name.isName);
    EXPECT_EQ(group->name.name, u"MAINICON");
    EXPECT_NE(Find(entries, kResourceIcon), nullptr);
    EXPECT_NE(Find(entries, 24), nullptr); // the manifest
    const fixtures::VersionReadback version = ReadVersion(Find(entries, kResourceVersion)->data);
    ASSERT_TRUE(version.ok);
    EXPECT_EQ(version.strings.at("ProductName"), u"Zelkor Installation Suite");
}

// The lowercase key "productname" must be accepted and stored as ProductName, and a null error
// pointer is allowed. The CompanyName value mixes a two-byte and a four-byte UTF-8 sequence, so it
// must read back as UTF-16 with a surrogate pair.
TEST(StubBranding, IconAndVersionReadBackAndEverythingElseStays) {
    REQUIRE_PRODUCT_STUB(image);
    StubBranding branding;
    const std::string small = BitmapIconImage(16, 0xFF0000);
    const std::string large = std::string(kPng, 8) + std::string(300, 'p');
    branding.icon = Icon({{16, small}, {32, large}});
    ASSERT_TRUE(AddVersionString("productname=Editor Pro", &branding.versionStrings, nullptr));
    std::string error;
    ASSERT_TRUE(AddVersionString("CompanyName=Acme \xC3\x89"
                                 "diteurs \xF0\x9F\x98\x80",
                                 &branding.versionStrings, &error));
    ASSERT_TRUE(AddVersionString("Version=5.2.1", &branding.versionStrings, &error));
    ASSERT_TRUE(AddVersionString("LegalCopyright=(c) 2026 Acme", &branding.versionStrings, &error));
    branding.outputName = "EditorSetup.exe";
    std::string branded;
    ASSERT_TRUE(BrandStubImage(image, branding, &branded, &error)) << error;

    const std::vector<ResourceEntry> before = Resources(image);
    const std::vector<ResourceEntry> after = Resources(branded);
    const ResourceEntry* group = Find(after, kResourceGroupIcon);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->name.name, u"MAINICON");
    // The group data starts with a 6-byte header whose count word is at offset 4. It is followed
    // by 14-byte entries with planes at +4, bit count at +6, byte size at +8 and icon id at +12.
    // For example, the second id is at 6 + 14 + 12 = 32.
    ASSERT_EQ(GetU16(group->data, 4), 2u);
    std::vector<std::string> icons;
    for (int i = 0; i < 2; ++i) {
        const uint16_t id = GetU16(group->data, 6 + 14 * i + 12);
        const auto icon = std::find_if(after.begin(), after.end(), [&](const ResourceEntry& e) {
            return !e.type.isName && e.type.number == kResourceIcon && e.name.number == id;
        });
        ASSERT_NE(icon, after.end());
        icons.push_back(icon->data);
        EXPECT_EQ(GetU32(group->data, 6 + 14 * i + 8), icon->data.size());
        // Planes 1, and the depth of the image where the file left it 0.
        EXPECT_EQ(GetU16(group->data, 6 + 14 * i + 4), 1u);
        EXPECT_EQ(GetU16(group->data, 6 + 14 * i + 6), 32u);
    }
    // Icon images are stored byte for byte in file order, the PNG included.
    EXPECT_EQ(icons, (std::vector<std::string>{small, large}));
    // The stub's own images are gone: only the new ones remain.
    EXPECT_EQ(std::count_if(after.begin(), after.end(),
                            [](const ResourceEntry& e) { return e.type.number == kResourceIcon; }),
              2);

    const fixtures::VersionReadback version = ReadVersion(Find(after, kResourceVersion)->data);
    ASSERT_TRUE(version.ok);
    // The table name is language 0409 with code page 04B0. The translation value holds the same
    // pair with the language in its low word.
    EXPECT_EQ(version.tableName, "040904B0");
    EXPECT_EQ(version.translation, 0x04B00409u);
    EXPECT_EQ(version.strings.at("ProductName"), u"Editor Pro");
    EXPECT_EQ(version.strings.at("CompanyName"), u"Acme \u00C9diteurs \U0001F600");
    EXPECT_EQ(version.strings.at("FileVersion"), u"5.2.1");
    EXPECT_EQ(version.strings.at("ProductVersion"), u"5.2.1");
    EXPECT_EQ(version.strings.at("LegalCopyright"), u"(c) 2026 Acme");
    EXPECT_EQ(version.strings.at("OriginalFilename"), u"EditorSetup.exe");
    EXPECT_EQ(version.strings.count("InternalName"), 0u) << "no string of the stub's is left";
    // "Version=5.2.1" fills both versions. Major and minor go high and the third part goes to the
    // high word of low: 5<<16|2 and 1<<16|0.
    EXPECT_EQ(version.fileHigh, 0x00050002u);
    EXPECT_EQ(version.fileLow, 0x00010000u);
    EXPECT_EQ(version.productHigh, 0x00050002u);

    // The manifest and the language of each kind are kept.
    EXPECT_EQ(Find(after, 24)->data, Find(before, 24)->data);
    EXPECT_EQ(Find(after, kResourceVersion)->language, Find(before, kResourceVersion)->language);
    EXPECT_EQ(group->language, Find(before, kResourceGroupIcon)->language);
}

// A large icon forces the resource section to grow. Every section before it must keep its address
// and bytes, and the relocations, which must be last, must move up behind it.
TEST(StubBranding, TheImageStaysLoadableAndItsPackageOffsetsConsistent) {
    REQUIRE_PRODUCT_STUB(image);
    StubBranding branding;
    // Large enough that the resources grow by several pages.
    branding.icon = Icon({{0, BitmapIconImage(128, 0x00FF00)}});
    std::string error;
    ASSERT_TRUE(AddVersionString("ProductName=Big", &branding.versionStrings, &error));
    std::string branded;
    ASSERT_TRUE(BrandStubImage(image, branding, &branded, &error)) << error;

    PeLayout old, now;
    ASSERT_TRUE(ReadPeLayout(image, &old, &error));
    ASSERT_TRUE(ReadPeLayout(branded, &now, &error)) << error;
    ASSERT_EQ(now.sections.size(), old.sections.size());
    EXPECT_EQ(now.peOffset, kPeHeaderOffset);
    const uint32_t rsrcRva = DirectoryRva(branded, now, kDirResources);
    const uint32_t relocRva = DirectoryRva(branded, now, kDirBaseRelocations);
    size_t rsrc = 0;
    while (now.sections[rsrc].virtualAddress != rsrcRva)
        ++rsrc;
    ASSERT_EQ(rsrc + 2, now.sections.size()) << "the resources come before the relocations";
    for (size_t i = 0; i < rsrc; ++i) {
        EXPECT_EQ(now.sections[i].virtualAddress, old.sections[i].virtualAddress);
        EXPECT_TRUE(Section(branded, now.sections[i]) == Section(image, old.sections[i])) << i;
    }
    const PeSection& resources = now.sections[rsrc];
    const PeSection& reloc = now.sections.back();
    // The resource section's virtual size is exactly its directory's size, while its raw size is
    // padded to the file alignment.
    EXPECT_EQ(resources.virtualSize, DirectorySize(branded, now, kDirResources));
    EXPECT_EQ(resources.rawSize % now.fileAlignment, 0u);
    EXPECT_GE(reloc.virtualAddress, resources.virtualAddress + resources.virtualSize);
    EXPECT_EQ(reloc.virtualAddress % now.sectionAlignment, 0u);
    EXPECT_EQ(reloc.rawPointer, resources.rawPointer + resources.rawSize);
    EXPECT_EQ(relocRva, reloc.virtualAddress);
    EXPECT_TRUE(Section(branded, reloc) == Section(image, old.sections.back()));
    // Offset 56 of the PE32 optional header is SizeOfImage. It must be the relocations' end
    // rounded up to the section alignment; for example, 0x5000 + 0x234 with alignment 0x1000 gives
    // 0x6000.
    EXPECT_EQ(GetU32(branded, now.optionalOffset + 56),
              (reloc.virtualAddress + reloc.virtualSize + now.sectionAlignment - 1) /
                  now.sectionAlignment * now.sectionAlignment);
    // No bytes may remain after the last section's raw data.
    EXPECT_EQ(branded.size(), uint64_t(reloc.rawPointer) + reloc.rawSize);
    // The logical size is the new image's, and an installer of it gives the
    // same image back, as does the agent copy it writes.
    EXPECT_EQ(GetU32(branded, kLogicalSizeHighOffset), 0u);
    EXPECT_EQ(GetU32(branded, kLogicalSizeLowOffset), branded.size());
    PackageDescription package;
    package.updateList = "|u|";
    std::string installer, cut;
    // The installer must cut back to the branded image apart from the bytes excluded from the
    // comparisons below.
    ASSERT_TRUE(BuildPackage(branded, package, &installer, &error)) << error;
    ASSERT_TRUE(StubImageOf(installer, &cut, &error)) << error;
    // The installer's PE checksum is its own, over the whole file.
    EXPECT_EQ(GetU32(installer, kInstallerPeChecksumOffset),
              PeChecksum(installer, kInstallerPeChecksumOffset));
    // Zeroes the checksum field, so the installer's whole-file checksum does not count as a
    // difference.
    const auto sameBut = [](std::string bytes) {
        PutU32(&bytes, kInstallerPeChecksumOffset, 0);
        return bytes;
    };
    // Byte comparisons of whole images: a difference is not worth printing.
    EXPECT_TRUE(cut.substr(0, 0xF8) == branded.substr(0, 0xF8));
    EXPECT_TRUE(sameBut(cut).substr(0x100, branded.size() - 0x100) ==
                sameBut(branded).substr(0x100));
    MemoryByteSource source(installer);
    const TGFileInfo info(source);
    Text agent;
    // The agent copy is made from the installer's blocks offset, and its image part must match the
    // branded stub too.
    ASSERT_TRUE(MakeAgentCopy(source, info.BlocksOffset(), &agent));
    EXPECT_TRUE(sameBut(agent).substr(0x100, branded.size() - 0x100) ==
                sameBut(branded).substr(0x100));
    EXPECT_EQ(Find(Resources(agent.substr(0, branded.size())), kResourceVersion)->data,
              Find(Resources(branded), kResourceVersion)->data);
}

// Offset 64 of the PE32 optional header is CheckSum. A stored 0 must stay 0, while any other value
// must be recomputed over the finished branded image.
TEST(StubBranding, ANonZeroChecksumIsSetAnewOverTheFinishedImage) {
    REQUIRE_PRODUCT_STUB(stub);
    PeLayout layout;
    std::string error;
    ASSERT_TRUE(ReadPeLayout(stub, &layout, &error));
    const uint32_t at = layout.optionalOffset + 64;
    for (uint32_t stored : {0u, 1u}) {
        std::string image = stub, branded;
        PutU32(&image, at, stored);
        // An icon that makes the image, and so its logical size, grow.
        StubBranding branding;
        branding.icon = Icon({{64, BitmapIconImage(64, 7)}});
        ASSERT_TRUE(BrandStubImage(image, branding, &branded, &error)) << error;
        ASSERT_NE(branded.size(), image.size());
        // Taken after the logical size was written, the last change.
        EXPECT_EQ(GetU32(branded, at), stored ? PeChecksum(branded, at) : 0u);
    }
    // Words summed with the carry folded back, the field left out, and the
    // file's length added.
    EXPECT_EQ(PeChecksum(std::string("\x01\x00\x02\x00\x03\x00\x04\x00", 8), 4), 3u + 8u);
    EXPECT_EQ(PeChecksum(std::string("\xFF\xFF\x01", 3), 100), 1u + 3u);
}

// A second branding must replace the first one's two icons rather than add to them. Neither
// branding gave version strings, so the stub's version resource must survive both.
TEST(StubBranding, ABrandedStubCanBeBrandedAgain) {
    REQUIRE_PRODUCT_STUB(image);
    std::string error, once, twice;
    StubBranding first;
    first.icon = Icon({{16, BitmapIconImage(16, 1)}, {32, BitmapIconImage(32, 2)}});
    ASSERT_TRUE(BrandStubImage(image, first, &once, &error)) << error;
    StubBranding second;
    second.icon = Icon({{48, BitmapIconImage(48, 3)}});
    ASSERT_TRUE(BrandStubImage(once, second, &twice, &error)) << error;
    const std::vector<ResourceEntry> entries = Resources(twice);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [](const ResourceEntry& e) { return e.type.number == kResourceIcon; }),
              1);
    EXPECT_EQ(Find(entries, kResourceIcon)->data, BitmapIconImage(48, 3));
    // Only the icon was asked for: the stub's version information stays.
    EXPECT_EQ(Find(entries, kResourceVersion)->data,
              Find(Resources(image), kResourceVersion)->data);
}

TEST(StubBranding, ImagesItCannotRewriteAreRefused) {
    REQUIRE_PRODUCT_STUB(image);
    PeLayout layout;
    std::string error;
    ASSERT_TRUE(ReadPeLayout(image, &layout, &error));
    StubBranding branding;
    ASSERT_TRUE(AddVersionString("ProductName=X", &branding.versionStrings, &error));
    // Each data directory is 8 bytes, address then size, so a directory's address lies at dirs + 8
    // * index.
    const uint32_t dirs = layout.dataDirectoryOffset;
    const uint32_t rsrcDir = dirs + 8 * kDirResources;
    const PeSection* resources = SectionAt(layout, DirectoryRva(image, layout, kDirResources));
    ASSERT_NE(resources, nullptr);
    const uint32_t root = resources->rawPointer;
    struct Case {
        const char* name;
        uint32_t at;
        uint32_t value;
    };
    // The root resource directory header is 16 bytes, with the id-entry count word at +14. The
    // first entry's offset word at +20 has its high bit set for a subdirectory, so 0x80000000
    // points back at the root. Elsewhere, peOffset + 6 is the section count, 0x3C is the PE header
    // pointer, and optional header +36 is FileAlignment. Section header +16 and +20 are raw size
    // and raw pointer.
    const Case cases[] = {
        {"signed", dirs + 8 * kDirSecurity, 0x1000},
        {"relocations not last", dirs + 8 * kDirBaseRelocations, 0},
        {"resource address inside its section", rsrcDir, resources->virtualAddress + 16},
        {"no resources", rsrcDir, 0},
        {"root entry far outside", root + 16 + 4, 0x80000000u | 0x7FFFFFF0u},
        {"directory loop deeper than three", root + 16 + 4, 0x80000000u},
        {"leaf at the type level", root + 16 + 4, 0x10},
        {"more entries than fit", root + 14, 0xFFFF},
        {"section count zero", layout.peOffset + 6, 0},
        {"PE header beyond the file", 0x3C, 0x7FFFFFFF},
        {"file alignment not a power of two", layout.optionalOffset + 36, 0x300},
        {"section beyond the file", layout.sections.back().entryOffset + 16, 0x7FFFFFFF},
        {"resources over the headers", resources->entryOffset + 20, 0},
    };
    for (const Case& c : cases) {
        std::string bad = image;
        // The two 16-bit fields are written as 16 bits so the neighbouring bytes stay as they
        // were.
        if (c.at == root + 14)
            PutU16(&bad, c.at, uint16_t(c.value));
        else if (c.at == layout.peOffset + 6)
            PutU16(&bad, c.at, uint16_t(c.value));
        else
            PutU32(&bad, c.at, c.value);
        std::string out, why;
        EXPECT_FALSE(BrandStubImage(bad, branding, &out, &why)) << c.name;
        EXPECT_NE(why, "") << c.name;
    }
}

// The address field of the first leaf's data entry: first entry of each
// level, from the root down.
size_t FirstDataEntry(const std::string& image, const PeLayout& layout) {
    const PeSection* s = SectionAt(layout, DirectoryRva(image, layout, kDirResources));
    uint32_t at = 0;
    for (int level = 0; level < 3; ++level)
        at = GetU32(image, s->rawPointer + at + 16 + 4) & 0x7FFFFFFF;
    return s->rawPointer + at;
}

TEST(StubBranding, TheDataOfAResourceMustLieInTheImage) {
    REQUIRE_PRODUCT_STUB(image);
    PeLayout layout;
    std::string error;
    ASSERT_TRUE(ReadPeLayout(image, &layout, &error));
    const size_t entry = FirstDataEntry(image, layout);
    const uint32_t rva = GetU32(image, entry);
    const PeSection* s = SectionAt(layout, rva);
    ASSERT_NE(s, nullptr);
    // Section end here uses the stored raw size, so addresses from it onward have no file bytes
    // behind them.
    const uint32_t sectionEnd = s->virtualAddress + s->rawSize;
    struct Case {
        const char* name;
        uint32_t rva, size;
    };
    // The 4 GiB size makes address plus size wrap past 32 bits, so the reader must refuse it
    // without that sum overflowing. The size past its section ends exactly one byte beyond the
    // stored data.
    const Case cases[] = {
        {"address past every section", 0x7FFFFFF0u, 4},
        {"size past its section", rva, sectionEnd - rva + 1},
        {"size near 4 GiB", rva, 0xFFFFFFF0u},
        {"address in the section's unstored tail", sectionEnd, 1},
    };
    for (const Case& c : cases) {
        std::string bad = image;
        PutU32(&bad, entry, c.rva);
        PutU32(&bad, entry + 4, c.size);
        std::vector<ResourceEntry> found;
        std::string why;
        EXPECT_FALSE(ReadResources(bad, &found, &why)) << c.name;
        EXPECT_NE(why, "") << c.name;
    }
}

// An icon file has a 6-byte header of reserved, type and count words, then 16-byte entries with
// the image size at +8 and image offset at +12. Type 2 marks a cursor. Offset 22 is the first byte
// of the only image.
TEST(IconFile, BadFilesAreRefused) {
    const std::string good = IconFile({{16, BitmapIconImage(16, 5)}});
    std::vector<IconImage> images;
    std::string error;
    ASSERT_TRUE(ReadIconFile(good, &images, &error)) << error;
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].data, BitmapIconImage(16, 5));

    auto with = [&](size_t at, uint32_t v, bool wide) {
        std::string bad = good;
        if (wide)
            PutU32(&bad, at, v);
        else
            PutU16(&bad, at, uint16_t(v));
        return bad;
    };
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"cut in the header", good.substr(0, 4)},
        {"a cursor file", with(2, 2, false)},
        {"reserved word set", with(0, 1, false)},
        {"no images", with(4, 0, false)},
        {"more images than entries", with(4, 3, false)},
        {"image beyond the end", with(6 + 12, uint32_t(good.size()), true)},
        {"size beyond the end", with(6 + 8, 0xFFFFFFFFu, true)},
        {"neither bitmap nor PNG", with(22, 12, true)},
        {"cut in the image", good.substr(0, good.size() - 1)},
    };
    for (const auto& c : cases) {
        std::vector<IconImage> none;
        std::string why;
        EXPECT_FALSE(ReadIconFile(c.second, &none, &why)) << c.first;
        EXPECT_NE(why, "") << c.first;
    }
}

// Keys are matched without case and the value runs from the first '=', so "A=B" is one value. A
// later value for the same key replaces the earlier one.
TEST(VersionResource, OptionsAndTheirMistakes) {
    VersionStrings strings;
    std::string error;
    EXPECT_TRUE(AddVersionString("companyNAME=A=B", &strings, &error));
    EXPECT_TRUE(AddVersionString("CompanyName=C", &strings, &error));
    EXPECT_EQ(strings, (VersionStrings{{"CompanyName", "C"}}));
    for (const char* bad : {"Company=X", "ProductName", "ProductName=", "=x", ""}) {
        EXPECT_FALSE(AddVersionString(bad, &strings, &error)) << bad;
        EXPECT_NE(error, "");
    }

    struct Fixed {
        const char* text;
        bool ok;
        uint32_t high, low;
    };
    const Fixed fixed[] = {
        {"1.2.3.4", true, 0x00010002, 0x00030004},
        {"5", true, 0x00050000, 0},
        {"5.2 beta", true, 0x00050002, 0},
        {"7.", true, 0x00070000, 0},
        {"1.2.3.4.5", true, 0x00010002, 0x00030004},
        {"65535.0.0.65535", true, 0xFFFF0000, 0x0000FFFF},
        {"65536", false, 0, 0},
        {"v1.2", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Fixed& f : fixed) {
        uint32_t high = 0, low = 0;
        EXPECT_EQ(ParseFixedVersion(f.text, &high, &low), f.ok) << f.text;
        if (f.ok) {
            EXPECT_EQ(std::make_pair(high, low), std::make_pair(f.high, f.low)) << f.text;
        }
    }

    std::string resource;
    // A FileVersion that does not start with a number is refused here as well as on the command
    // line.
    EXPECT_FALSE(BuildVersionResource({{"FileVersion", "beta"}}, &resource, &error));
    // Each value is refused as text that is not valid UTF-8, and the error must name the key. The
    // cases are a cut lead byte, an overlong '/', a surrogate, a code point above U+10FFFF, a 0xFF
    // byte and an embedded NUL.
    for (const std::string& text :
         {std::string("\xC3"), std::string("\xC0\xAF"), std::string("\xED\xA0\x80"),
          std::string("\xF4\x90\x80\x80"), std::string("a\xFF"), std::string("a\0b", 3)}) {
        EXPECT_FALSE(BuildVersionResource({{"ProductName", text}}, &resource, &error)) << text;
        EXPECT_NE(error.find("ProductName"), std::string::npos);
    }
    // 40000 characters become 80000 bytes of UTF-16, beyond what a version block's 16-bit length
    // can hold.
    EXPECT_FALSE(BuildVersionResource({{"Comments", std::string(40000, 'x')}}, &resource, &error));

    // A free-text product version keeps the file version's numbers.
    ASSERT_TRUE(BuildVersionResource({{"FileVersion", "3.1"}, {"ProductVersion", "Spring"}},
                                     &resource, &error));
    const fixtures::VersionReadback back = ReadVersion(resource);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.productHigh, 0x00030001u);
    EXPECT_EQ(back.strings.at("ProductVersion"), u"Spring");
    // The resource's first word is its own total length.
    EXPECT_EQ(resource.size(), GetU16(resource, 0));
}

// A Unix path gives three candidates under the program's directory, the last beside it. A Windows
// path uses backslashes, and a bare name with no directory gives none.
TEST(StubLocation, CandidatesBesideTheProgram) {
    const std::vector<std::string> unix = StubCandidates("/opt/z/bin/zelkor-pack");
    ASSERT_EQ(unix.size(), 3u);
    EXPECT_EQ(unix[0].rfind("/opt/z/bin/", 0), 0u);
    EXPECT_NE(unix[0].find("zelkor/Stub.exe"), std::string::npos);
    EXPECT_EQ(unix[1], "/opt/z/bin/win/Stub.exe");
    EXPECT_EQ(unix[2], "/opt/z/bin/Stub.exe");
    EXPECT_EQ(StubCandidates("C:\\tools\\zelkor-pack.exe").back(), "C:\\tools\\Stub.exe");
    EXPECT_TRUE(StubCandidates("zelkor-pack").empty());
}

// --version-info is accepted both as a separate argument and in the = form. OriginalFilename comes
// from the last component of --out.
TEST(PackBranding, BuildBrandsThroughItsOptionsAndSaysWhatIsWrong) {
    REQUIRE_PRODUCT_STUB(image);
    const std::string prefix = fixtures::UniqueTempPrefix("brand");
    const std::string icon = prefix + "app.ico", out = prefix + "setup.exe";
    std::string error;
    ASSERT_TRUE(WriteFileReplacing(icon, IconFile({{32, BitmapIconImage(32, 0x123456)}}), &error));
    std::string stdoutText, stderrText;
    ASSERT_EQ(fixtures::RunPackCaptured({"build", "--stub", ZELKOR_PRODUCT_STUB, "--out", out,
                                         "--no-run-entry", "--icon", icon, "--version-info",
                                         "ProductName=Editor", "--version-info=Version=4.0"},
                                        &stdoutText, &stderrText),
              0)
        << stderrText;
    std::string installer, cut;
    ASSERT_TRUE(ReadWholeFile(out, &installer, &error));
    ASSERT_TRUE(StubImageOf(installer, &cut, &error));
    const std::vector<ResourceEntry> entries = Resources(cut);
    EXPECT_EQ(Find(entries, kResourceIcon)->data, BitmapIconImage(32, 0x123456));
    const fixtures::VersionReadback version = ReadVersion(Find(entries, kResourceVersion)->data);
    EXPECT_EQ(version.strings.at("ProductName"), u"Editor");
    EXPECT_EQ(version.strings.at("OriginalFilename"),
              std::u16string(out.begin() + out.rfind('/') + 1, out.end()));

    const std::string notIcon = prefix + "not.ico";
    ASSERT_TRUE(WriteFileReplacing(notIcon, "GIF89a", &error));
    const std::vector<std::pair<std::vector<std::string>, std::string>> failures = {
        {{"--icon", notIcon}, "not an icon file"},
        {{"--icon", prefix + "missing.ico"}, "cannot open"},
    };
    for (const auto& f : failures) {
        std::vector<std::string> args = {"build", "--stub", ZELKOR_PRODUCT_STUB, "--out", out};
        args.push_back("--no-run-entry");
        args.insert(args.end(), f.first.begin(), f.first.end());
        EXPECT_EQ(fixtures::RunPackCaptured(args, nullptr, &stderrText), 1) << f.second;
        EXPECT_NE(stderrText.find(f.second), std::string::npos) << stderrText;
    }
    // A wrong key and a wrong value are both a wrong command line.
    for (const auto& wrong : std::vector<std::pair<std::string, std::string>>{
             {"Colour=red", "unknown key 'Colour'"},
             {"FileVersion=x", "FileVersion must start with a number"},
             {"Version=abc", "Version must start with a number"}}) {
        // No --stub is given here, yet the exit is 2, so a bad --version-info is reported before
        // any stub is looked for.
        EXPECT_EQ(fixtures::RunPackCaptured({"build", "--out", out, "--version-info", wrong.first},
                                            nullptr, &stderrText),
                  2)
            << wrong.first;
        EXPECT_NE(stderrText.find(wrong.second), std::string::npos) << stderrText;
    }
    std::remove(icon.c_str());
    std::remove(notIcon.c_str());
    std::remove(out.c_str());
}

// Without --stub the candidates are searched, and the error must list where, including the
// installed zelkor/Stub.exe path.
TEST(PackBranding, WithoutStubTheInstalledOneIsLookedFor) {
    // The test program lies where no stub is installed beside it.
    std::string stderrText;
    const std::string out = fixtures::UniqueTempPrefix("nostub") + "setup.exe";
    EXPECT_EQ(
        fixtures::RunPackCaptured({"build", "--out", out, "--no-run-entry"}, nullptr, &stderrText),
        1);
    EXPECT_NE(stderrText.find("no --stub given, and no stub found in "), std::string::npos)
        << stderrText;
    EXPECT_NE(stderrText.find("zelkor/Stub.exe"), std::string::npos) << stderrText;
}

} // namespace
} // namespace zelkor
