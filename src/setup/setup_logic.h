// The decisions of the installer run, apart from the platform: the setup
// folder's name, the free-space question, the engine command line.
#pragma once

#include <cstdint>

#include "util/descriptor_keys.h"
#include "util/text.h"

namespace zelkor {

inline constexpr char kCompletionAtomPrefix[] = "AutoUpdateAtomTokenByZelkor";
inline constexpr char kEngineDialogClassPrefix[] = ".SDialog_Class_Name.";

// "<temp>SETUP_<n>", n the time-of-day half of the program's DOS stamp.
Text SetupFolderName(const Text& tempFolderWithBackslash, uint32_t programDosDateTime);
// "_" and the thread id: ties the engine to this run.
Text RunTag(unsigned long threadId);

// The command line without the first occurrence of `name` (exact case),
// its value and the blanks after it, up to the next "/".
Text RemoveSwitch(const Text& commandLine, const Text& name);

struct EngineLaunch {
    Text enginePath;
    Text arguments; // the command line after the engine's path
};
// The engine file is the run entry before its "*" (blanks trimmed); the text
// after the "*" joins the extra switches.
EngineLaunch BuildEngineCommandLine(const Text& folder, const Text& runEntry,
                                    const Text& extraSwitches, const Text& runTag,
                                    const Text& programPath, bool isAgentProgram);

struct SpaceQuestionTexts {
    Text askBeforeExtract; // "s2"
    Text limitedSpace;     // "s3"
    Text required;         // "s4"
    Text available;        // "s5"
    Text continueSetup;    // "s6"
};
// The free-space question, or empty when none is to be asked.
Text SpaceQuestion(const SpaceQuestionTexts& texts, bool askBeforeExtract, const Text& folder,
                   double need, double freeBytes);

// The drives probed for an alternative temporary root, in this order.
constexpr int kAltTempDriveCount = 3;
constexpr char kAltTempDrives[kAltTempDriveCount] = {'C', 'D', 'E'};
// The drive with the most free bytes (0 for one not probed), the first on a
// tie; 0 when none has room or it is the drive of `tempFolder` (C when that
// is empty), where the run already is.
char ChooseAltTempDrive(const double (&freeSpace)[kAltTempDriveCount], const Text& tempFolder);

// A shortcut an installed copy records ([UnInstall] linkKey) and the flag of
// the downloaded descriptor that asks for its removal ([NewSetup] removeKey).
struct ShortcutRule {
    const char* linkKey;
    const char* removeKey;
};
constexpr int kShortcutRuleCount = 2;
constexpr ShortcutRule kShortcutRules[kShortcutRuleCount] = {
    {kStartUpLinkKey, kRemoveStartUpShortcutKey},
    {kCheckforNewUpdateLinkKey, kRemoveCheckForNewUpdateShortcutKey}};
// Whether a completed run removes the recorded link: the flag is exactly
// "1" and a link was recorded.
inline bool RemovesShortcut(const Text& removeFlag, const Text& link) {
    return removeFlag == "1" && !link.empty();
}

} // namespace zelkor
