/*
 * Tests the auto-update agent's timer logic on an AgentState. BeginAgentTick plans one tick and
 * sets tickBusy, and EndAgentTick clears it again. ShotTimeStatus decides whether a probe is due
 * from an interval and the last probe time. RunAgentCommand applies numbered commands to the state
 * and to installed and downloaded descriptors read from IniText. The probe question text and the
 * choice of report are checked as pure functions.
 */
#include <gtest/gtest.h>

#include "update/ini_text.h"
#include "update/scheduler.h"

namespace zelkor {
namespace {

// A fresh state starts autoUpdateTimerCount at -3 and each tick raises it, so tick index 3 is the
// first that may probe. With stopCountdown 2, quit is posted on the third tick only and never
// again.
TEST(Scheduler, TicksCountUpBeforeTheFirstProbeAndTheStopCountdownPostsQuit) {
    AgentState state;
    state.stopCountdown = 2;
    bool mayProbe[5];
    bool quit[5];
    for (int i = 0; i < 5; ++i) {
        const TickPlan plan = BeginAgentTick(state);
        ASSERT_FALSE(plan.skip);
        EXPECT_TRUE(state.tickBusy);
        mayProbe[i] = plan.mayProbe;
        quit[i] = plan.postQuit;
        // Without this call the next BeginAgentTick would find tickBusy still set and skip.
        EndAgentTick(state);
    }
    // Start value -3: the fourth tick is the first that may probe.
    EXPECT_FALSE(mayProbe[2]);
    EXPECT_TRUE(mayProbe[3]);
    // Countdown 2: the quit message comes at the third tick, once.
    EXPECT_FALSE(quit[1]);
    EXPECT_TRUE(quit[2]);
    EXPECT_FALSE(quit[3]);
}

// A busy tick is skipped and leaves the timer count alone. A justDownload tick consumes the flag,
// leaves the count and a zero countdown as they were, and posts no quit.
TEST(Scheduler, BusyTicksAndJustDownloadDoNothingElse) {
    AgentState state;
    state.tickBusy = true;
    EXPECT_TRUE(BeginAgentTick(state).skip);
    EXPECT_EQ(state.autoUpdateTimerCount, -3);

    state.tickBusy = false;
    state.justDownload = true;
    state.stopCountdown = 0;
    const TickPlan plan = BeginAgentTick(state);
    EXPECT_TRUE(plan.justDownload);
    EXPECT_FALSE(plan.postQuit);
    EXPECT_FALSE(state.justDownload);
    EXPECT_EQ(state.autoUpdateTimerCount, -3);
    EXPECT_EQ(state.stopCountdown, 0);
}

// Command 31 with argument 2 raises a count of -2 to 1, so the very next tick may probe, and it
// switches interactive mode on. With argument 0, as in the AgentCommands test, the count is kept
// and the mode stays Off.
TEST(Scheduler, InteractiveRequestProbesAtTheNextTick) {
    AgentState state;
    state.autoUpdateTimerCount = -2;
    IniText installedFile, downloadedFile;
    InstalledDescriptor installed(installedFile);
    const DownloadedDescriptor downloaded(downloadedFile, state.overrides);
    RunAgentCommand(state, installed, downloaded, 31, 2);
    EXPECT_EQ(state.autoUpdateTimerCount, 1);
    const TickPlan plan = BeginAgentTick(state);
    EXPECT_TRUE(plan.mayProbe);
    EXPECT_EQ(state.autoUpdateTimerCount, 1);
    EXPECT_EQ(state.interactiveMode, InteractiveMode::On);
    EXPECT_TRUE(AsksBeforeProbe(state));
}

// The result is 0 for not due, 1 for due, and 2 for once per start when the interval is 0. An
// interval of -1 never fires by schedule but does when performNow is set, while other negative
// intervals are always due. Test mode uses a 5-second interval, so a probe 100 s ago is due and
// one 3 s ago is not. In the last row, last plus interval would overflow, and the call must still
// answer 1.
TEST(Scheduler, ShotTimeStatusByInterval) {
    constexpr int64_t kNow = 3413887629;
    const struct {
        int64_t interval, last;
        bool testMode, performNow, probing;
        int expected;
    } cases[] = {
        {86400, 0, false, false, true, 1},          // fresh installation
        {86400, kNow - 100, false, false, true, 0}, // probed lately
        {86400, kNow - 100, true, false, true, 1},  // test mode: every 5 s
        {86400, kNow - 3, true, false, true, 0},
        {0, 0, false, false, true, 2},                 // once per start
        {-1, 0, false, false, true, 0},                // never by schedule
        {-1, 0, false, true, true, 1},                 // but when asked
        {-5, kNow, false, false, true, 1},             // other negatives: always due
        {86400, 0, false, false, false, 0},            // probing disabled
        {0, 0, false, true, false, 1},                 // asked after the one probe
        {INT64_MAX, INT64_MAX, false, false, true, 1}, // no overflow trap
    };
    for (const auto& c : cases) {
        AgentState state;
        state.testMode = c.testMode;
        state.performNow = c.performNow;
        state.probingEnabled = c.probing;
        EXPECT_EQ(ShotTimeStatus(state, c.interval, c.last, kNow), c.expected)
            << c.interval << ' ' << c.last;
        // Every call clears performNow, whatever it returns.
        EXPECT_FALSE(state.performNow);
    }
}

// PROG_NAME is replaced by the program name. The middle text appears for the http source but not
// for a local path or an empty one. Test mode appends a note in bold markup.
TEST(Scheduler, ProbeQuestionAndReport) {
    EXPECT_EQ(ConfirmProbeText("Look for PROG_NAME? ", "(Internet) ", "Go?", "http://h/u", false,
                               "Editor"),
              "Look for Editor? (Internet) Go?");
    EXPECT_EQ(ConfirmProbeText("A", "B", "C", "C:\\upd", true, "E"),
              "AC<P><P><T><B>PLEASE NOTE</B> - You are now running in <B>Test Mode</B>!");
    EXPECT_EQ(ConfirmProbeText("A", "B", "C", "", false, "E"), "AC");
    // With the first flag false and the second false, the report is NoConnection. With the second
    // flag true, a non-empty error text gives FetchError and an empty one gives NothingToDo. A
    // true first flag always gives NothingToDo.
    EXPECT_EQ(ChooseProbeReport(false, false, "err"), ProbeReport::NoConnection);
    EXPECT_EQ(ChooseProbeReport(false, true, "err"), ProbeReport::FetchError);
    EXPECT_EQ(ChooseProbeReport(true, false, "err"), ProbeReport::NothingToDo);
    EXPECT_EQ(ChooseProbeReport(false, true, ""), ProbeReport::NothingToDo);
}

// Commands 4 and 5 return the installed and downloaded version numbers. Command 8 returns only the
// low 32 bits of the interval: 8589934593 is 2^33+1, so it returns 1. Commands 12 and 14 write the
// interval and the last-probe time. Command 30 sets stopCountdown, and command 7 returns 3 in the
// Install phase. The unused numbers all return 0 and leave the countdown unchanged.
TEST(Scheduler, AgentCommands) {
    AgentState state;
    IniText installedFile(
        "[OriginalSetup]\r\nVersionOriginal=4\r\nProbeSecondsInterval=8589934593\r\n");
    IniText downloadedFile("[NewSetup]\r\nVersionNew=9\r\n");
    InstalledDescriptor installed(installedFile);
    const DownloadedDescriptor downloaded(downloadedFile, state.overrides);
    auto run = [&](int32_t command, int32_t argument) {
        return RunAgentCommand(state, installed, downloaded, command, argument);
    };
    EXPECT_EQ(run(4, 0), 4);
    EXPECT_EQ(run(5, 0), 9);
    EXPECT_EQ(run(8, 0), 1); // low 32 bits
    EXPECT_EQ(run(12, -1), 0);
    EXPECT_EQ(installed.ProbeSecondsInterval(), -1);
    EXPECT_EQ(run(14, 1000), 0);
    EXPECT_EQ(installed.ProbeSecondsLast(), 1000);
    run(22, 256);
    EXPECT_EQ(state.overrides.values[2], 0);
    run(30, 3);
    EXPECT_EQ(state.stopCountdown, 3);
    state.autoUpdateTimerCount = 7;
    run(31, 0);
    EXPECT_EQ(state.autoUpdateTimerCount, 7);
    EXPECT_TRUE(state.performNow);
    EXPECT_EQ(state.interactiveMode, InteractiveMode::Off);
    run(32, 0);
    EXPECT_TRUE(state.justDownload);
    state.phase = AgentPhase::Install;
    EXPECT_EQ(run(7, 0), 3);
    for (int32_t unused : {0, 3, 6, 16, 19, 26, 29, 33, -1})
        EXPECT_EQ(run(unused, 5), 0) << unused;
    EXPECT_EQ(state.stopCountdown, 3);
}

} // namespace
} // namespace zelkor
