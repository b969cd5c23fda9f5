#include "update/update_cycle.h"

namespace zelkor {

ShutdownAction ShutdownActionOf(const Text& method) {
    if (method == "Issue a Message Box") return ShutdownAction::MessageBox;
    if (method == "Using WM_CLOSE") return ShutdownAction::Close;
    if (method == "Using WM_QUIT") return ShutdownAction::Quit;
    if (method == "Using Terminate Process") return ShutdownAction::Terminate;
    if (method == "Don't Shut Down") return ShutdownAction::None;
    return ShutdownAction::WaitOnly;
}

Text WithProgramName(const Text& text, const Text& programName) {
    return ReplaceAll(text, "PROG_NAME", programName);
}

Text UpdateQuestion(const Text& s11, const Text& s12, const Text& s13, bool confirmInstall,
                    const Text& programName, bool developerMode) {
    Text text = WithProgramName(s11 + (confirmInstall ? s13 : s12), programName);
    if (developerMode) text = ReplaceAllIgnoreCase(text, "Download", "DOWNLOAD");
    return text;
}

Text InstallQuestion(const Text& s14, const Text& programName, bool developerMode) {
    Text text = WithProgramName(s14, programName);
    if (developerMode) text = ReplaceAllIgnoreCase(text, "install", "INSTALL");
    return text;
}

Text OriginalInfoFileSwitch(const Text& descriptorPath) {
    return FillText("/OriginalInfoFile=\"%\"", descriptorPath);
}

Text RestartAgentArgs(const Text& encodedOverrides) {
    return FillText("/_ZZ=99 /WAIT=10 /TRANSIENT=%", encodedOverrides);
}

bool MayRestartProgram(bool restartWanted, bool wasRunning, bool runsNow) {
    return restartWanted && wasRunning && !runsNow;
}

} // namespace zelkor
