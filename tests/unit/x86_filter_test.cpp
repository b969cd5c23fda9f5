// The x86 converter against liblzma's filter of the same name, on real
// Windows images: the same bytes, and our decoding undoes it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <iterator>
#include <lzma.h>
#include <string>
#include <vector>

#include "package/x86_filter.h"

namespace zelkor {
namespace {

// What liblzma's x86 filter makes of the bytes: encoded through it and
// LZMA2, then decoded through LZMA2 alone.
std::string LiblzmaX86(const std::string& bytes) {
    lzma_options_lzma lzma;
    lzma_lzma_preset(&lzma, 0);
    lzma_filter both[] = {
        {LZMA_FILTER_X86, nullptr}, {LZMA_FILTER_LZMA2, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::vector<uint8_t> packed(bytes.size() + bytes.size() / 2 + 65536);
    size_t packedSize = 0;
    EXPECT_EQ(lzma_raw_buffer_encode(both, nullptr, reinterpret_cast<const uint8_t*>(bytes.data()),
                                     bytes.size(), packed.data(), &packedSize, packed.size()),
              LZMA_OK);
    lzma_filter lzma2[] = {{LZMA_FILTER_LZMA2, &lzma}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::string filtered(bytes.size(), '\0');
    size_t in = 0, out = 0;
    EXPECT_EQ(lzma_raw_buffer_decode(lzma2, nullptr, packed.data(), &in, packedSize,
                                     reinterpret_cast<uint8_t*>(&filtered[0]), &out,
                                     filtered.size()),
              LZMA_OK);
    EXPECT_EQ(out, bytes.size());
    return filtered;
}

std::string Converted(std::string bytes, bool encode) {
    uint8_t* data = reinterpret_cast<uint8_t*>(&bytes[0]);
    if (encode)
        X86Encode(data, bytes.size());
    else
        X86Decode(data, bytes.size());
    return bytes;
}

// A library and a program of each machine, from the Windows images Wine
// installs: megabytes of real code each.
std::vector<std::string> WindowsImages() {
    std::vector<std::string> found;
    for (const char* folder : {"/usr/lib/i386-linux-gnu/wine/i386-windows",
                               "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"}) {
        for (const char* name : {"wininet.dll", "regedit.exe"}) {
            const std::string path = std::string(folder) + "/" + name;
            if (std::ifstream(path)) found.push_back(path);
        }
    }
    return found;
}

TEST(X86Filter, SameBytesAsLiblzmaOnWindowsImages) {
    const std::vector<std::string> images = WindowsImages();
    if (images.empty()) GTEST_SKIP() << "no Windows images of Wine here";
    for (const std::string& path : images) {
        SCOPED_TRACE(path);
        std::ifstream file(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        EXPECT_TRUE(
            LooksLikeX86Image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        const std::string ours = Converted(bytes, true);
        EXPECT_NE(ours, bytes);
        EXPECT_TRUE(ours == LiblzmaX86(bytes)); // not printed: megabytes
        EXPECT_TRUE(Converted(ours, false) == bytes);
    }
}

// The edges: too short to hold an instruction, an opcode in the last four
// bytes, opcodes close together, displacements near and far.
TEST(X86Filter, EdgesAsLiblzma) {
    const std::string cases[] = {
        "",
        "\xE8",
        std::string("\xE8\x01\x02\x03", 4),
        std::string("\xE8\x01\x02\x03\x00", 5),
        std::string("\x90\xE8\x01\x02\x03\x00", 6),
        std::string("\xE8\xE8\xE9\x00\x00\x00\xFF\xE9\x10\x00\x00\x00\x00", 13),
        std::string("\xE8\x00\x00\x00\x7F\xE8\xFF\xFF\xFF\xFF\xE9\x00\x00\x00\x00\x90\x90\x90", 18),
        std::string(64, '\xE8'),
        std::string(64, '\xE9') + std::string(64, '\0') + std::string(64, '\xFF'),
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        const std::string ours = Converted(bytes, true);
        EXPECT_EQ(ours, bytes.empty() ? bytes : LiblzmaX86(bytes));
        EXPECT_EQ(Converted(ours, false), bytes);
    }
}

TEST(X86Filter, OnlyX86AndX64ImagesAreConverted) {
    std::string image(0x200, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    image[0x3C] = char(0x80);
    image.replace(0x80, 6, std::string("PE\0\0\x4C\x01", 6));
    const auto looks = [](const std::string& bytes) {
        return LooksLikeX86Image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    EXPECT_TRUE(looks(image));
    std::string x64 = image;
    x64.replace(0x84, 2, "\x64\x86");
    EXPECT_TRUE(looks(x64));
    std::string arm = image;
    arm.replace(0x84, 2, "\x64\xAA");
    EXPECT_FALSE(looks(arm));
    std::string outside = image;
    outside[0x3D] = char(0x7F);
    EXPECT_FALSE(looks(outside));
    EXPECT_FALSE(looks(image.substr(0, 0x40)));
    EXPECT_FALSE(looks("MZ"));
}

} // namespace
} // namespace zelkor
