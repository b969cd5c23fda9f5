// The extraction's fixture: small installers built in memory and extracted
// into a MemoryExtractHost.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "memory_extract_host.h"
#include "package/package_extraction.h"
#include "package_builder.h"
#include "package_fixtures.h"

namespace zelkor {
namespace fixtures {

inline constexpr char kVolume1[] = "C:\\media\\setup.exe";
inline constexpr char kDest[] = "C:\\dest";
// 4 March 2021 05:06:08 and 05:06:10.
constexpr uint32_t kStamp = 1382295748;
constexpr uint32_t kLaterStamp = 1382295749;

inline std::string D(const std::string& name) {
    return std::string(kDest) + "\\" + name;
}

// Bytes of every value, NULs included.
inline std::string Pattern(size_t size, int seed = 1) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + i / 251 + seed);
    return bytes;
}

inline PackageDescription Description(const std::string& blocks, uint32_t fileCount = 1,
                                      uint8_t flags = 0) {
    PackageDescription p;
    p.updateList = "|u|";
    p.blocks = blocks;
    p.fileCount = fileCount;
    p.flags = flags;
    return p;
}

inline std::string Installer(const PackageDescription& p) {
    return fixtures::Build(p);
}

inline std::string Installer(const std::string& blocks, uint32_t fileCount = 1, uint8_t flags = 0) {
    return Installer(Description(blocks, fileCount, flags));
}

// Where the lists of Installer() end and the blocks begin.
constexpr size_t kListsEnd = 0x300 + 4 + 1 + 4 + 3;

class ExtractTest : public testing::Test {
  protected:
    ExtractTest() {
        options.volumePath = kVolume1;
        options.destination = kDest;
    }
    void Put(const std::string& path, const std::string& bytes) { host.files[path].data = bytes; }
    ExtractOutcome Run() { return ExtractPackage(options, host, failures); }
    // What the extraction wrote, by path; names of the destination as paths.
    std::map<std::string, std::string> Written() const {
        std::map<std::string, std::string> written;
        for (const auto& file : host.files)
            if (file.first != kVolume1) written[file.first] = file.second.data;
        return written;
    }
    static std::map<std::string, std::string>
    InDest(const std::map<std::string, std::string>& files) {
        std::map<std::string, std::string> paths;
        for (const auto& file : files)
            paths[D(file.first)] = file.second;
        return paths;
    }
    // Nothing reached a path outside the destination.
    void ExpectOnlyInsideDestination() {
        for (const auto& write : host.writes)
            EXPECT_EQ(write.first.compare(0, std::strlen(kDest) + 1, D("")), 0) << write.first;
    }

    MemoryExtractHost host;
    SaveFailures failures;
    ExtractOptions options;
};

} // namespace fixtures
} // namespace zelkor
