// A scratch folder of its own for each test that runs zelkor-pack on real
// files, with the helpers those tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "file_io.h"
#include "pack_cli.h"
#include "temp_names.h"

namespace zelkor {
namespace fixtures {

// Incompressible bytes, the same on every run.
inline std::string Noise(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = char(seed >> 23);
    }
    return bytes;
}

// The head of a Windows program that the builder takes as a run entry: "MZ",
// a PE header for `machine` with `characteristics` (an executable image).
inline std::string FakeEngine(uint16_t machine = 0x014C, uint16_t characteristics = 0x0102) {
    std::string engine(0x200, '\0');
    engine[0] = 'M';
    engine[1] = 'Z';
    engine[0x3C] = 0x40;
    engine.replace(0x40, 4, std::string("PE\0\0", 4));
    engine[0x44] = char(machine & 0xFF);
    engine[0x45] = char(machine >> 8);
    engine[0x56] = char(characteristics & 0xFF);
    engine[0x57] = char(characteristics >> 8);
    return engine;
}

class PackFolder : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = UniqueTempPrefix("pack_folder");
        dir_.pop_back(); // a folder, not a prefix
        ASSERT_EQ(mkdir(dir_.c_str(), 0755), 0);
        dir_ += "/";
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0); }

    std::string Path(const std::string& name) const { return dir_ + name; }
    void Write(const std::string& name, const std::string& bytes) {
        std::string error;
        ASSERT_TRUE(WriteFileReplacing(Path(name), bytes, &error)) << error;
    }
    std::string Read(const std::string& name) {
        std::string bytes, error;
        EXPECT_TRUE(ReadWholeFile(Path(name), &bytes, &error)) << error;
        return bytes;
    }
    // zelkor-pack in-process; its standard error is kept in error_.
    int Run(const std::vector<std::string>& args, std::string* out = nullptr) {
        return RunPackCaptured(args, out, &error_);
    }

    std::string dir_;
    std::string error_;
};

} // namespace fixtures
} // namespace zelkor
