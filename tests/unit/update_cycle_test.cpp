/*
 * Checks the update cycle's text helpers: mapping the downloaded shut-down method to an action,
 * filling in the update and install questions, building the switches handed to the next process,
 * and deciding whether the program may be restarted.
 */
#include <gtest/gtest.h>

#include "update/update_cycle.h"

namespace zelkor {
namespace {

TEST(UpdateCycle, ShutdownMethodsAreExactLiterals) {
    EXPECT_EQ(ShutdownActionOf("Issue a Message Box"), ShutdownAction::MessageBox);
    EXPECT_EQ(ShutdownActionOf("Using WM_CLOSE"), ShutdownAction::Close);
    EXPECT_EQ(ShutdownActionOf("Using WM_QUIT"), ShutdownAction::Quit);
    EXPECT_EQ(ShutdownActionOf("Using Terminate Process"), ShutdownAction::Terminate);
    EXPECT_EQ(ShutdownActionOf("Don't Shut Down"), ShutdownAction::None);
    // Matching is exact and case-sensitive: an empty, lower-case, space-padded or shortened
    // literal falls back to WaitOnly.
    for (const char* other : {"", "using wm_close", "Using WM_CLOSE ", "Terminate"})
        EXPECT_EQ(ShutdownActionOf(other), ShutdownAction::WaitOnly) << other;
}

TEST(UpdateCycle, Questions) {
    // PROG_NAME becomes the name. True picks the third text and false the second, and the last
    // flag turns each "download" or "install", matched in any case and even inside "reinstall",
    // into capitals.
    EXPECT_EQ(UpdateQuestion("Update PROG_NAME? ", "Now.", "Then ask.", true, "Ed", false),
              "Update Ed? Then ask.");
    EXPECT_EQ(UpdateQuestion("Download PROG_NAME ", "now", "later", false, "Ed", true),
              "DOWNLOAD Ed now");
    EXPECT_EQ(InstallQuestion("Install PROG_NAME, reinstall?", "Ed", true),
              "INSTALL Ed, reINSTALL?");
}

TEST(UpdateCycle, HandOverCommands) {
    EXPECT_EQ(OriginalInfoFileSwitch("C:\\App Dir\\Ed.info"),
              "/OriginalInfoFile=\"C:\\App Dir\\Ed.info\"");
    EXPECT_EQ(RestartAgentArgs("|1|255|"), "/_ZZ=99 /WAIT=10 /TRANSIENT=|1|255|");
    // A restart is allowed only when the first argument is true, the program was running and
    // shutting down was allowed.
    EXPECT_TRUE(MayRestartProgram(true, true, false));
    EXPECT_FALSE(MayRestartProgram(true, false, false)); // was not running
    EXPECT_FALSE(MayRestartProgram(true, true, true));   // "Don't Shut Down"
    EXPECT_FALSE(MayRestartProgram(false, true, false));
}

} // namespace
} // namespace zelkor
