// A run entry that Windows would not start is refused at build time, with
// --run-anyway for the programs the check cannot judge.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "pack_folder.h"
#include "package_fixtures.h"
#include "run_entry_check.h"

namespace zelkor {
namespace {

using fixtures::FakeEngine;

// Machines 0x014C, 0x8664 and 0xAA64 are the PE codes for x86, x64 and ARM64; characteristics
// 0x0002 marks an executable image and 0x2000 a DLL, so 0x0100 lacks the executable bit and 0x2102
// is a DLL.
TEST(JudgeRunEntry, StartsOnlyWhatWindowsStarts) {
    std::string noPe = FakeEngine();
    // Overwrites the start of the fake's PE signature, leaving only a DOS header.
    noPe[0x40] = 'X';
    std::string farPe = FakeEngine();
    // Offset 0x3C holds the PE header offset in the DOS header.
    farPe[0x3C] = char(0xF0); // beyond the bytes there are
    const struct {
        const char* name;
        std::string bytes;
        std::string storedName;
        // Windows limits a command line to 32767 characters: a 32000-character tail only draws a
        // warning that can be overridden, while a 40000-character tail exceeds the limit and
        // cannot be.
        const char* problem; // a part of it; empty: it starts
        bool overridable;
    } cases[] = {
        {"an x86 program", FakeEngine(), "setup.exe*", "", true},
        {"an x64 program", FakeEngine(0x8664, 0x0022), "setup.exe* /S", "", true},
        {"an ARM64 program", FakeEngine(0xAA64, 0x0022), "setup.exe*", "", true},
        {"empty", "", "setup.exe*", "is empty", true},
        {"text", "@echo off\r\n", "setup.bat*", "not a Windows program", true},
        {"a DOS program", noPe, "setup.exe*", "no PE header", true},
        {"a header beyond the file", farPe, "setup.exe*", "no PE header", true},
        {"a DLL", FakeEngine(0x014C, 0x2102), "setup.dll*", "is a DLL", true},
        {"not executable", FakeEngine(0x014C, 0x0100), "setup.exe*", "not marked", true},
        {"Itanium", FakeEngine(0x0200, 0x0022), "setup.exe*", "machine 0x0200", true},
        {"a tail near the limit", FakeEngine(), "setup.exe* " + std::string(32000, 'a'),
         "switches the installer is started with", true},
        {"a tail beyond the limit", FakeEngine(), "setup.exe* " + std::string(40000, 'a'),
         "beyond Windows' limit", false},
    };
    for (const auto& c : cases) {
        // The size is passed apart from the bytes.
        const RunEntryVerdict verdict = JudgeRunEntry(c.storedName, c.bytes.size(), c.bytes);
        // A case expected to start is checked only for an empty problem, not for overridable.
        if (*c.problem == '\0') {
            EXPECT_EQ(verdict.problem, "") << c.name;
            continue;
        }
        EXPECT_NE(verdict.problem.find(c.problem), std::string::npos)
            << c.name << ": " << verdict.problem;
        EXPECT_EQ(verdict.overridable, c.overridable) << c.name;
    }
}

// setup.msi is plain text and setup.exe a valid x86 program, so a build passes or fails only on
// which one --run names.
class RunEntryBuild : public fixtures::PackFolder {
  protected:
    void SetUp() override {
        PackFolder::SetUp();
        Write("stub.exe", fixtures::FakeStub());
        Write("setup.msi", "not a program");
        Write("setup.exe", FakeEngine());
    }
    int Build(const std::string& run, const std::vector<std::string>& options = {}) {
        std::vector<std::string> args = {
            "build", "--stub",          Path("stub.exe"), "--out",           Path("out.exe"),
            "--add", Path("setup.msi"), "--add",          Path("setup.exe"), "--run",
            run};
        args.insert(args.end(), options.begin(), options.end());
        return Run(args);
    }
    bool Built() {
        struct stat st;
        return stat(Path("out.exe").c_str(), &st) == 0;
    }
};

TEST_F(RunEntryBuild, RefusedWithAReasonAndOverriddenOnlyWhereItMayBe) {
    // The refusal names the file and points to --run-anyway, and no output is written.
    EXPECT_EQ(Build("setup.msi"), 1);
    EXPECT_NE(error_.find("setup.msi: the run entry is not a Windows program"), std::string::npos)
        << error_;
    EXPECT_NE(error_.find("--run-anyway"), std::string::npos) << error_;
    EXPECT_FALSE(Built());
    EXPECT_EQ(Build("setup.msi", {"--run-anyway"}), 0) << error_;

    const std::string longTail = "setup.exe " + std::string(40000, 'a');
    // A tail beyond Windows' limit cannot be overridden; the message carries Windows error 87.
    EXPECT_EQ(Build(longTail, {"--run-anyway"}), 1);
    EXPECT_NE(error_.find("error 87"), std::string::npos) << error_;
    // A valid program with short switches builds without any override.
    EXPECT_EQ(Build("setup.exe /S"), 0) << error_;
}

} // namespace
} // namespace zelkor
