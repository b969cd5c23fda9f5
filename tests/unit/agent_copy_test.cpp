/*
 * Checks that extracting a package also writes an agent copy of its installer into the
 * destination. The first test builds the expected copy by hand: the installer up to the end of its
 * lists, with four bytes at 0xFC zeroed, then the installer's final 74-byte record with one byte
 * set to 1. It then reads the copy back with TGFileInfo. The second test walks volume names and
 * agent names that do or don't yield a copy.
 */
#include <gtest/gtest.h>

#include <string>

#include "extract_fixture.h"
#include "package/file_info.h"

namespace zelkor {
namespace {

using fixtures::D;
using fixtures::ExtractTest;
using fixtures::FileContent;
using fixtures::Installer;
using fixtures::kListsEnd;
using fixtures::kVolume1;
using fixtures::MemoryExtractHost;
using fixtures::StoredBlock;

TEST_F(ExtractTest, TheAgentCopyIsTheStubWithItsListsMarkedAsAgent) {
    const std::string installer = Installer(StoredBlock(FileContent("|a.txt|0|", "a")));
    Put(kVolume1, installer);
    // An agent.exe already there is replaced whole, as the equality below shows.
    Put(D("agent.exe"), "an older agent, longer than nothing");
    // The copy takes the volume's date, checked after extraction.
    host.volumeDates[kVolume1] = 0x52345678;
    options.agentName = "C:\\Program Files\\App\\agent.exe";
    EXPECT_TRUE(Run().packageValid);

    // The package blocks after kListsEnd are left out of the copy.
    std::string expected = installer.substr(0, kListsEnd);
    expected.replace(0xFC, 4, std::string(4, '\0'));
    std::string record = installer.substr(installer.size() - 74);
    // The one byte that marks the copy as agent, which TGFileInfo reads back below as
    // AutoUpdateProg 1.
    record[69] = 1;
    expected += record;
    EXPECT_EQ(host.Data(D("agent.exe")), expected);
    EXPECT_EQ(host.files[D("agent.exe")].dosDate, 0x52345678u);
    // Only the agent name's last part is used: the copy lands in C:\dest, not in the folder the
    // name gives.
    EXPECT_TRUE(host.Traced("77 New AU-Agent: C:\\dest\\agent.exe"));

    MemoryByteSource copy(host.Data(D("agent.exe")));
    const TGFileInfo agent(copy);
    EXPECT_TRUE(agent.HasPackage());
    EXPECT_EQ(agent.AutoUpdateProg(), 1);
    EXPECT_EQ(agent.UpdateList(), "|u|");
}

TEST_F(ExtractTest, TheAgentCopyNeedsAnExecutableVolumeAndAName) {
    const struct {
        const char* volume;
        const char* agent;
        const char* written; // empty: none
    } cases[] = {
        {"C:\\m\\setup.EXE", "agent.exe", "agent.exe"},
        {"C:\\m\\setup.exe.001", "agent.exe", "agent.exe"},
        {"C:\\m\\setup.exe", ".exe", ".exe"},
        {"C:\\m\\setup.bin", "agent.exe", ""},
        {"C:\\m\\setup.exe", "", ""},
        {"C:\\m\\setup.exe", "C:\\dir\\", ""},
    };
    for (const auto& c : cases) {
        // A fresh host for each case, so the file count holds only this case's files.
        host = MemoryExtractHost();
        options.volumePath = c.volume;
        options.agentName = c.agent;
        Put(c.volume, Installer(StoredBlock(FileContent("|a.txt|0|", "a"))));
        EXPECT_TRUE(Run().packageValid);
        // Volume and a.txt make 2 files, and the agent copy makes 3.
        const size_t files = host.files.size();
        if (*c.written) {
            EXPECT_TRUE(host.Has(D(c.written))) << c.volume << " " << c.agent;
            EXPECT_EQ(files, 3u) << c.volume << " " << c.agent;
        } else {
            EXPECT_EQ(files, 2u) << c.volume << " " << c.agent;
        }
    }
}

} // namespace
} // namespace zelkor
