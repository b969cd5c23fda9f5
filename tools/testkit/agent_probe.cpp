// Drives the update agent's Win32 layer for the scenarios, one operation
// per run, and records what came of it.
//
//   agent_probe RESULT_FILE [/own=AGENT.exe] COMMAND ARGS...
//
// /own= reads that program's package descriptor as the agent's own (the
// descriptor file names come from its update list); the descriptors then
// lie in this program's folder, so a scenario copies it into the agent
// folder. RESULT_FILE receives "key=value" lines (CR LF).
//
//   find PROGRAM path|name psapi|toolhelp|auto   pid=
//   running PROGRAM                               running=0|1
//   main-window PROGRAM path|name                 class=, title=
//   close|quit|terminate PROGRAM path|name        result=0|1
//   post PROGRAM path|name MESSAGE WPARAM LPARAM  result=0|1
//   wait PROGRAM TIMEOUT_MS                       elapsed=
//   size-ok BASE UPDATE_NAME INFORM_NAME          testmode=, address=, ok=
//   test-mode                                     testmode=, address=
//   installed | downloaded                        every typed value
//   write-schedule TIME                           the schedule writers
//   expand TEXT [INSTALL COMMON AUX]              expanded=
//   folders                                       every shell folder
//   eligibility 0|1                               status=, reason=
//   short PATH                                    short= (the 8.3 form)
// Exit code 0, or 2 for a bad command line.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "environment/path_placeholders.h"
#include "environment/shell_folders.h"
#include "stub/agent_descriptors.h"
#include "stub/agent_eligibility.h"
#include "stub/process_state.h"
#include "update/agent_state.h"
#include "update/eligibility.h"
#include "update/process_analyzer.h"
#include "update/test_mode.h"
#include "util/file_helpers.h"
#include "util/text.h"

namespace {

using zelkor::Text;

std::string lines;

void Put(const std::string& key, const std::string& value) {
    lines += key + "=" + value + "\r\n";
}
void Put(const std::string& key, int64_t value) {
    Put(key, zelkor::IntToText(value));
}

bool ByPath(const std::string& mode) {
    return mode == "path";
}

void Installed() {
    const zelkor::AgentInstalledDescriptor d;
    Put("path", zelkor::InstalledDescriptorPath());
    Put("ProbeSecondsInterval", d.ProbeSecondsInterval());
    Put("ProbeSecondsLast", d.ProbeSecondsLast());
    Put("ReAskSecondsInterval", d.ReAskSecondsInterval());
    Put("ReAskSecondsLast", d.ReAskSecondsLast());
    Put("VersionOriginal", d.VersionOriginal());
    Put("Stamp", d.Stamp());
    Put("ProgramName", d.ProgramName());
    Put("TargetDir", d.TargetDir());
    Put("SharedDir", d.SharedDir());
    Put("AuxiliaryDir", d.AuxiliaryDir());
    Put("StartUpLink", d.StartUpLink());
    Put("CheckforNewUpdateLink", d.CheckforNewUpdateLink());
    Put("BtnText", d.BtnText());
    Put("Error", d.Error());
    Put("Confirm", d.Confirm());
    Put("Attention", d.Attention());
    Put("CharSet", d.CharSet());
    Put("FontName", d.FontName());
    Put("FontSize", d.FontSize());
    for (const char* key : {"s2", "s3", "s11", "s15", "s22", "s35"})
        Put(key, d.GetAUText(key, "(default)"));
}

void Downloaded() {
    const zelkor::AgentDownloadedDescriptor d;
    Put("path", zelkor::DownloadedDescriptorPath());
    Put("DownloadURL_UPDATE", d.DownloadURL_UPDATE());
    Put("NameOfUpdateFile", d.NameOfUpdateFile());
    Put("SizeOfUpdateFile", d.SizeOfUpdateFile());
    Put("RequestConfirmationBeforeDownload", d.RequestConfirmationBeforeDownload());
    Put("RequestConfirmationBeforeInstall", d.RequestConfirmationBeforeInstall());
    Put("BackgroundUpdate", d.BackgroundUpdate());
    Put("ShutDownMethod", d.ShutDownMethod());
    Put("RestartProcess", d.RestartProcess());
    Put("InformFinish", d.InformFinish());
    Put("RunningProcess", d.RunningProcess());
    Put("ProgramName", d.ProgramName());
    Put("VersionNew", d.VersionNew());
    Put("Stamp", d.Stamp());
    Put("ValidVersions", d.ValidVersions());
    Put("RemoveStartUpShortcut", d.RemoveStartUpShortcut());
    Put("RemoveCheckForNewUpdateShortcut", d.RemoveCheckForNewUpdateShortcut());
    Put("AutoInform", d.AutoInform());
    Put("DownloadURL_INFORM", d.DownloadURL_INFORM());
    Put("NameOfInformFile", d.NameOfInformFile());
    Put("SizeOfInformFile", d.SizeOfInformFile());
    Put("AutoInformW", d.AutoInformW());
    Put("AutoInformH", d.AutoInformH());
}

void Folders() {
    using namespace zelkor;
    const struct {
        const char* name;
        Text (*get)(bool);
    } folders[] = {{"DocumentsAndSettings", GetDocumentsAndSettingsDir},
                   {"User", GetUserDir},
                   {"AllUsers", GetAllUsersDir},
                   {"UserLocalAppData", GetUserLocalAppDataDir},
                   {"UserAppData", GetUserAppDataDir},
                   {"AllUsersAppData", GetAllUsersAppDataDir},
                   {"MyDocuments", GetMyDocumentsDir},
                   {"AllUsersDocuments", GetAllUsersDocumentsDir},
                   {"UserStartMenu", GetUserStartMenuDir},
                   {"AllUsersStartMenu", GetAllUsersStartMenuDir},
                   {"UserDesktop", GetUserDesktopDir},
                   {"AllUsersDesktop", GetAllUsersDesktopDir}};
    for (const auto& f : folders) {
        Put(f.name, f.get(false));
        Put(std::string(f.name) + "Trailing", f.get(true));
    }
    Put("ShFolderAppData", GetShFolderPath(kCsidlAppData));
    Put("SpecialDesktop", GetSpecialFolderPath(kCsidlDesktopDirectory));
    Put("System16", GetSystem16Dir());
    Put("Fonts", GetFontDir());
    Put("OriginDir", GetOriginDir());
}

int Run(const std::vector<std::string>& a) {
    using namespace zelkor;
    const std::string& command = a[0];
    const auto arg = [&a](size_t i) { return i < a.size() ? a[i] : std::string(); };
    if (command == "find") {
        const ProcessEnumeration method = arg(3) == "psapi"      ? ProcessEnumeration::Psapi
                                          : arg(3) == "toolhelp" ? ProcessEnumeration::ToolHelp
                                                                 : ProcessEnumeration::Automatic;
        Put("pid", FindProcessId(arg(1), ByPath(arg(2)), method));
    } else if (command == "running") {
        Put("running", IsProgramRunning(arg(1)));
    } else if (command == "main-window") {
        const HWND window = static_cast<HWND>(FindMainWindow(arg(1), ByPath(arg(2))));
        char name[256] = {};
        if (window) GetClassNameA(window, name, sizeof name);
        Put("class", name);
    } else if (command == "close" || command == "quit" || command == "terminate") {
        const bool byPath = ByPath(arg(2));
        const bool result = command == "close"  ? CloseProgram(arg(1), byPath)
                            : command == "quit" ? QuitProgram(arg(1), byPath)
                                                : TerminateProgram(arg(1), byPath);
        Put("result", result);
    } else if (command == "post") {
        Put("result",
            PostProcessMessage(arg(1), ByPath(arg(2)), uint32_t(std::stoul(arg(3))),
                               uint32_t(std::stoul(arg(4))), uint32_t(std::stoul(arg(5)))));
    } else if (command == "wait") {
        const DWORD start = GetTickCount();
        WaitForProgramEnd(arg(1), int32_t(std::stol(arg(2))));
        Put("elapsed", int64_t(GetTickCount() - start));
    } else if (command == "size-ok") {
        CheckTestMode(Agent(), true);
        Put("testmode", Agent().testMode);
        Put("address", Agent().testModeAddress);
        Put("ok", IsDownloadSizeOK(arg(1), arg(2), arg(3)));
    } else if (command == "test-mode") {
        Put("testmode", CheckTestMode(Agent(), true));
        Put("address", Agent().testModeAddress);
    } else if (command == "installed") {
        Installed();
    } else if (command == "downloaded") {
        Downloaded();
    } else if (command == "write-schedule") {
        AgentInstalledDescriptor d;
        const int64_t time = std::stoll(arg(1));
        Put("written", d.SetProbeSecondsLast(time) && d.SetReAskSecondsLast(time) &&
                           d.SetVersionOriginal(int32_t(time)) && d.SetInstalledStamp(-2) &&
                           d.SetProbeSecondsInterval(-1) && d.SetReAskSecondsInterval(time));
    } else if (command == "expand") {
        SetInstallDirs(arg(2), arg(3), arg(4));
        Put("expanded", ExpandPlaceholders(arg(1), "\\"));
    } else if (command == "folders") {
        Folders();
    } else if (command == "short") {
        char buffer[MAX_PATH + 1] = {};
        const DWORD length = GetShortPathNameA(arg(1).c_str(), buffer, sizeof buffer);
        Put("short", length < sizeof buffer ? Text(buffer, length) : Text());
    } else if (command == "eligibility") {
        CheckTestMode(Agent(), true);
        int status = -1;
        Text reason;
        GetOkToPerformAU(arg(1) == "1", status, reason);
        Put("status", status);
        Put("reason", reason);
    } else {
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::vector<std::string> args(argv + 2, argv + argc);
    std::unique_ptr<zelkor::TGFileInfo> own;
    if (args[0].compare(0, 5, "/own=") == 0) {
        own.reset(new zelkor::TGFileInfo(args[0].substr(5)));
        zelkor::SetOwnDescriptor(own.get());
        zelkor::Agent().installedDescriptorName = own->GetOriginalFileName();
        zelkor::Agent().downloadedDescriptorName = own->GetInfoFileName();
        args.erase(args.begin());
    }
    if (args.empty()) return 2;
    const int code = Run(args);
    zelkor::WriteFileText(argv[1], lines, 0, false);
    zelkor::SetOwnDescriptor(nullptr);
    return code;
}
