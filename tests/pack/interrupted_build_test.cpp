// An interrupted zelkor-pack (Ctrl-C, kill, a closed terminal) leaves no
// temporary file and no output: the real program, signalled mid-build.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "pack_folder.h"
#include "package_fixtures.h"

extern char** environ;

namespace zelkor {
namespace {

// The folder, Path and Write come from fixtures::PackFolder. This adds ways to see what remains in
// the folder after the child is gone.
class InterruptedBuild : public fixtures::PackFolder {
  protected:
    // Lists names not starting with '.'. A folder that cannot be opened gives an empty list, which
    // makes the count check below fail rather than pass.
    std::vector<std::string> Entries() {
        std::vector<std::string> names;
        if (DIR* dir = opendir(dir_.c_str())) {
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.') names.push_back(entry->d_name);
            closedir(dir);
        }
        return names;
    }
    bool Exists(const std::string& name) {
        struct stat st;
        return stat(Path(name).c_str(), &st) == 0;
    }
};

TEST_F(InterruptedBuild, LeavesNoFileBehind) {
    Write("stub.exe", fixtures::FakeStub());
    Write("setup.exe", fixtures::FakeEngine());
    // Enough incompressible bytes that the build is still packing when the
    // signal comes.
    Write("big.bin", fixtures::Noise(48 << 20, 7));
    // Each signal goes to a fresh build in the same folder, so each pass also checks that the
    // previous one left nothing that would change the count.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const std::vector<std::string> args = {ZELKOR_PACK_PROGRAM,
                                               "build",
                                               "--stub",
                                               Path("stub.exe"),
                                               "--out",
                                               Path("Big.exe"),
                                               "--add",
                                               Path("setup.exe"),
                                               "--add",
                                               Path("big.bin"),
                                               "--run",
                                               "setup.exe",
                                               "--level",
                                               "9"};
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_t child = 0;
        // argv[0] must be a full path, because posix_spawn does no PATH search. The child inherits
        // this process's environment.
        ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        // The temporary file stands once the build has begun to write.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Polls every 5 ms for up to 60 s. The signal is sent even if the temporary file never
        // appears, so a build that ended early shows up as failed checks rather than a hang.
        while (!Exists("Big.exe.zelkor-pack.tmp") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(Exists("Big.exe.zelkor-pack.tmp")) << signal;
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The build must end by the signal itself, not by a normal exit after catching it.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        // Three entries means that neither the temporary file nor Big.exe remains.
        EXPECT_EQ(Entries().size(), 3u) << signal; // stub.exe, setup.exe, big.bin
        EXPECT_FALSE(Exists("Big.exe")) << signal;
    }
}

} // namespace
} // namespace zelkor
