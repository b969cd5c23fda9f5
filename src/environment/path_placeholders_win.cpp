/*
 * Backs the placeholder expansion with Windows. PlatformPlaceholders answers each PathValue from
 * the shell folders, the registry, the locale and the system folder calls, and the two-argument
 * ExpandPlaceholders builds one for each call and passes it the process-wide install folders.
 * Until SetInstallDirs is called, the install placeholders expand to empty folders. The origin
 * executable and its folder are found on first use and kept in the same shared state.
 */
#include "environment/path_placeholders.h"

#include <windows.h>

#include "environment/shell_folders.h"
#include "package/file_info.h"
#include "util/file_helpers.h"
#include "util/ini_registry.h"
#include "util/path_calls.h"
#include "util/path_text.h"
#include "util/platform_folders.h"
#include "util/process_info.h"
#include "util/switches.h"
#include "util/system_text.h"

namespace zelkor {
namespace {

constexpr const char* kShellFoldersKey =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Process-wide, as the expansion's callers expect.
struct PlaceholderState {
    InstallDirs installDirs;
    Text originExe;
    Text originDir;
};

PlaceholderState& State() {
    // Never destroyed: the stub ends with ExitProcess, which runs no destructor.
    static PlaceholderState& state = *new PlaceholderState();
    return state;
}

char LocaleChar(LCTYPE type, char fallback) {
    char value[8];
    // GetLocaleInfoA counts the terminating NUL, so a result above 1 means at least one character;
    // only the first character is used, and a failed or empty answer gives the fallback.
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, type, value, sizeof value) > 1 ? value[0] : fallback;
}

class PlatformPlaceholders final : public PlaceholderSource {
  public:
    // This system lead-byte test is what CollapseBackslashes receives during expansion.
    PlatformPlaceholders() { isLeadByte = IsSystemLeadByte; }

    Text Value(PathValue which) override {
        // The shell's folders, from PathValue::UserDir on, in this order.
        static const ShellFolder kShellFolders[] = {ShellFolder::User,
                                                    ShellFolder::UserAppData,
                                                    ShellFolder::UserLocalAppData,
                                                    ShellFolder::MyDocuments,
                                                    ShellFolder::UserStartMenu,
                                                    ShellFolder::UserDesktop,
                                                    ShellFolder::DocumentsAndSettings,
                                                    ShellFolder::AllUsers,
                                                    ShellFolder::AllUsersAppData,
                                                    ShellFolder::AllUsersDocuments,
                                                    ShellFolder::AllUsersStartMenu,
                                                    ShellFolder::AllUsersDesktop};
        // Every PathValue from UserDir on is a shell folder, indexed by its distance from UserDir,
        // so kShellFolders must keep the enum's order; those twelve values never reach the switch
        // below.
        if (which >= PathValue::UserDir)
            return GetShellFolderDir(kShellFolders[int(which) - int(PathValue::UserDir)], false);
        switch (which) {
        case PathValue::LoggedUserName:
            return GetLoggedOnUserName();
        case PathValue::UserName:
            return GetRegisteredOwner();
        case PathValue::CompanyName:
            return GetRegisteredOrganization();
        case PathValue::ComputerName:
            return GetComputerNameText();
        case PathValue::CurrentDomainName:
            return GetUserDomain();
        case PathValue::WindowsDir:
            return WindowsDir(false);
        case PathValue::SystemDir:
            return SystemDir(false);
        case PathValue::System16Dir:
            return GetSystem16Dir();
        case PathValue::ProgramFilesDir:
            return RegReadText(WindowsVersionKeyFor(false), "ProgramFilesDir", "");
        case PathValue::CommonFilesDir:
            return RegReadText(WindowsVersionKeyFor(false), "CommonFilesDir", "");
        case PathValue::StartMenuDir:
            return RegReadText(kShellFoldersKey, "Start Menu", "");
        case PathValue::FontDir:
            return GetFontDir();
        case PathValue::ProgramDir:
            return zelkor::ProgramDir(false);
        case PathValue::OriginDir:
            return GetOriginDir();
        case PathValue::TempDir:
            return zelkor::TempDir(false);
        default:
            break;
        }
        return Text();
    }

    LocalDateTime Now() override {
        SYSTEMTIME now;
        GetLocalTime(&now);
        return LocalDateTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    }
    char DateSeparator() override { return LocaleChar(LOCALE_SDATE, '/'); }
    char TimeSeparator() override { return LocaleChar(LOCALE_STIME, ':'); }
    Text MonthName(int month) override {
        char name[80];
        // The twelve month-name types are consecutive, so month 1 asks for LOCALE_SMONTHNAME1 and
        // month 12 for the twelfth; a failed call gives an empty name.
        const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + (month - 1),
                                          name, sizeof name);
        return length > 1 ? TextFromCodePage(name, 0) : Text();
    }
    Text FullPath(const Text& path) override { return zelkor::FullPath(path); }
};

} // namespace

// Replaces all three folders at once; before the first call they are empty.
void SetInstallDirs(const Text& install, const Text& common, const Text& auxiliary) {
    State().installDirs = InstallDirs{install, common, auxiliary};
}

Text ExpandPlaceholders(const Text& text, const Text& suffix) {
    // A new source is made for each call; its only state is the lead-byte test.
    PlatformPlaceholders source;
    return ExpandPlaceholders(text, suffix, State().installDirs, source);
}

Text GetOriginExe() {
    Text& originExe = State().originExe;
    // An empty switch value is not kept, so each later call reads the switch again and, while it
    // stays empty, falls back to the program's own path.
    if (originExe.empty()) originExe = GetSwitchValue(kOriginExeSwitch);
    return originExe.empty() ? ProgramPath() : originExe;
}

Text GetOriginDir() {
    Text& originDir = State().originDir;
    if (originDir.empty()) {
        const Text exe = GetOriginExe();
        // Cuts after the last backslash, slash or colon, then drops a trailing backslash:
        // "D:\Setup\app.exe" gives "D:\Setup" and "C:app.exe" gives "C:"; a name with no separator
        // yields nothing and falls back to the program folder.
        const size_t cut = exe.find_last_of("\\/:");
        originDir = StripTrailingBackslash(cut == Text::npos ? Text() : exe.substr(0, cut + 1));
    }
    return originDir.empty() ? ProgramDir(false) : originDir;
}

Text GetSystem16Dir() {
    // System16DirOf uses only FolderExists and the lead-byte test, so the other answers can stay
    // empty.
    class Exists final : public ShellQueries {
      public:
        Text ShFolderPath(int) override { return Text(); }
        Text SpecialFolderPath(int) override { return Text(); }
        bool FolderExists(const Text& path) override { return zelkor::FolderExists(path); }
        Text WindowsFolder() override { return WindowsDir(false); }
        Text RegisteredOwner() override { return Text(); }
    } shell;
    shell.isLeadByte = IsSystemLeadByte;
    return System16DirOf(SystemDir(false), WindowsDir(false), shell);
}

Text GetFontDir() {
    const Text fonts = RegReadText(kShellFoldersKey, "Fonts", "");
    // A registry value that names a missing folder is passed over in favour of "Fonts" under the
    // Windows folder, which WindowsDir(true) ends with a backslash.
    if (!fonts.empty() && FolderExists(fonts)) return fonts;
    Text folder = WindowsDir(true);
    folder += "Fonts";
    return folder;
}

} // namespace zelkor
