// The update cycle's decisions: the shutdown method named by the
// descriptor, the texts of its questions, and the command lines it hands on.
#pragma once

#include "util/text.h"

namespace zelkor {

enum class ShutdownAction {
    MessageBox, // "Issue a Message Box": ask the user again and again
    Close,      // "Using WM_CLOSE"
    Quit,       // "Using WM_QUIT"
    Terminate,  // "Using Terminate Process"
    None,       // "Don't Shut Down": no wait either
    WaitOnly,   // anything else: wait for the user to end the program
};

// Exact, case-sensitive literals.
ShutdownAction ShutdownActionOf(const Text& method);

// What a probe that a user asked for says when another run holds the setup
// folder ("AutoUpdate"/"s25" of the installed descriptor replaces it).
inline constexpr char kSetupFolderBusyText[] =
    "PROG_NAME cannot be updated now: another installation is in progress.<P>"
    "Please try again when it has ended.";

// The agent's texts name the program by the placeholder "PROG_NAME".
Text WithProgramName(const Text& text, const Text& programName);

// "s11" + ("s13" when an install question follows, else "s12"), with
// "PROG_NAME" replaced; developer mode shouts "DOWNLOAD".
Text UpdateQuestion(const Text& s11, const Text& s12, const Text& s13, bool confirmInstall,
                    const Text& programName, bool developerMode);
Text InstallQuestion(const Text& s14, const Text& programName, bool developerMode);

// The engine's switch naming the downloaded descriptor, quoted.
Text OriginalInfoFileSwitch(const Text& descriptorPath);

// The plain agent's arguments after an update: the switches that make it
// replace the running copy and carry the overrides.
Text RestartAgentArgs(const Text& encodedOverrides);

// Shutdown state after the shutdown step: the program ran and has ended.
bool MayRestartProgram(bool restartWanted, bool wasRunning, bool runsNow);

} // namespace zelkor
