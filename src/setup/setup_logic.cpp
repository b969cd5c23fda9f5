/*
 * Computes the installer run's texts and choices without touching the platform: the setup folder's
 * name, the run tag, a switch-stripped command line, the engine's launch line, the free-space
 * question and an alternative temporary drive. Each function is pure, working only on its
 * arguments and constants.
 */
#include "setup/setup_logic.h"

#include "util/numbers.h"
#include "util/path_text.h"
#include "util/switches.h"

namespace zelkor {

Text SetupFolderName(const Text& tempFolder, uint32_t programDosDateTime) {
    // Only the low 16 bits are kept: a stamp of 0x5A3B1C20 gives "<temp>SETUP_7200".
    return FillText("%SETUP_%", tempFolder, UIntToText(programDosDateTime & 0xFFFF));
}

Text RunTag(unsigned long threadId) {
    return "_" + UIntToText(threadId);
}

Text RemoveSwitch(const Text& commandLine, const Text& name) {
    // An empty name would match at 0, so it is treated as not found.
    const size_t at = name.empty() ? Text::npos : commandLine.find(name);
    if (at == Text::npos) return commandLine;
    size_t end = at;
    // Steps at least one character, then stops at the next '/', which is kept: "/A=1 /B=2" without
    // "/A=" becomes "/B=2".
    do {
        ++end;
    } while (end < commandLine.size() && commandLine[end] != '/');
    Text rest = commandLine;
    rest.erase(at, end - at);
    return rest;
}

EngineLaunch BuildEngineCommandLine(const Text& folder, const Text& runEntry,
                                    const Text& extraSwitches, const Text& runTag,
                                    const Text& programPath, bool isAgentProgram) {
    Text engineFile = runEntry;
    Text switches = extraSwitches;
    const size_t star = runEntry.find('*');
    // "setup.exe * /s" with extra "/x" gives engine "setup.exe" and switches "/x /s".
    if (star != Text::npos) {
        engineFile = TrimControl(runEntry.substr(0, star));
        switches =
            TrimControl(FillText("% %", extraSwitches, TrimControl(runEntry.substr(star + 1))));
    }
    EngineLaunch launch;
    launch.enginePath = WithTrailingBackslash(folder);
    launch.enginePath += engineFile;

    Text& line = launch.arguments;
    line = switches;
    if (!line.empty()) line += ' ';
    line += "/TH_ID=";
    line += runTag;
    // An origin switch already among the switches is not added twice.
    if (line.find(kOriginExeSwitch) == Text::npos)
        line += FillText(" /OriginExe=\"%\"", programPath);
    if (isAgentProgram) line += " /AutoUpdateProg";
    return launch;
}

Text SpaceQuestion(const SpaceQuestionTexts& texts, bool askBeforeExtract, const Text& folder,
                   double need, double freeBytes) {
    Text question;
    if (askBeforeExtract) question = texts.askBeforeExtract;
    // Too little room overrides the ask-before-extract text; with neither, no question is asked.
    if (need >= freeBytes) question = texts.limitedSpace;
    if (question.empty()) return question;
    question += texts.required;
    question += texts.available;
    question += texts.continueSetup;
    Text drive;
    // An empty folder leaves "<DRIVE>" replaced by nothing.
    if (!folder.empty()) {
        drive += UpperAscii(folder[0]);
        drive += ':';
    }
    question = ReplaceAll(question, "<DRIVE>", drive);
    question = ReplaceAll(question, "<SPACE_REQ>", FormatMegabytes(need));
    return ReplaceAll(question, "<SPACE_AVAIL>", FormatMegabytes(freeBytes));
}

char ChooseAltTempDrive(const double (&freeSpace)[kAltTempDriveCount], const Text& tempFolder) {
    const char current = tempFolder.empty() ? 'C' : UpperAscii(tempFolder[0]);
    char best = current;
    double bestSpace = 0;
    for (int i = 0; i < kAltTempDriveCount; ++i)
        if (freeSpace[i] > bestSpace) {
            best = kAltTempDrives[i];
            bestSpace = freeSpace[i];
        }
    return best == current ? 0 : best;
}

} // namespace zelkor
