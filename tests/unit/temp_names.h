// Names of scratch files in the temporary folder that no other run shares:
// several builds of this tree run their tests on one machine at once.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace zelkor {
namespace fixtures {

// "<temp>/<tag>_<process id>_<test name>_": a prefix for the test's files.
inline std::string UniqueTempPrefix(const std::string& tag) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + tag + "_" + std::to_string(getpid()) + "_" +
           (test ? test->name() : "") + "_";
}

} // namespace fixtures
} // namespace zelkor
