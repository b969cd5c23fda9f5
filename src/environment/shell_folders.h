// Where the shell keeps the per-user and all-users folders. The shell is
// asked first; where it has no existing folder, a guess from the Windows
// folder, the profile folders and English folder names stands in.
#pragma once

#include "util/path_text.h"
#include "util/text.h"

namespace zelkor {

// Folder ids asked through SHGetFolderPathA (with the create flag) and
// through SHGetSpecialFolderPathA.
constexpr int kCsidlPersonal = 0x8005;
constexpr int kCsidlAppData = 0x801A;
constexpr int kCsidlLocalAppData = 0x801C;
constexpr int kCsidlCommonAppData = 0x8023;
constexpr int kCsidlCommonDocuments = 0x802E;
constexpr int kCsidlStartMenu = 11;
constexpr int kCsidlCommonStartMenu = 22;
constexpr int kCsidlDesktopDirectory = 16;
constexpr int kCsidlCommonDesktopDirectory = 25;

enum class ShellFolder {
    DocumentsAndSettings,
    User,
    AllUsers,
    UserLocalAppData,
    UserAppData,
    AllUsersAppData,
    MyDocuments,
    AllUsersDocuments,
    UserStartMenu,
    AllUsersStartMenu,
    UserDesktop,
    AllUsersDesktop,
};

// What the folder rules ask of the platform.
class ShellQueries {
  public:
    // Empty when the library, the entry or the call fails.
    virtual Text ShFolderPath(int folderId) = 0;
    virtual Text SpecialFolderPath(int folderId) = 0;
    virtual bool FolderExists(const Text& path) = 0;
    // Without trailing backslash.
    virtual Text WindowsFolder() = 0;
    virtual Text RegisteredOwner() = 0;
    LeadByteTest isLeadByte = NoLeadBytes;

  protected:
    ~ShellQueries() = default;
};

// The Windows folder, "Profiles\" and the registered owner, or the Windows
// folder when that profile does not exist.
Text ProfileGuessDir(bool trailing, ShellQueries& shell);
Text ShellFolderPath(ShellFolder folder, bool trailing, ShellQueries& shell);
// The system folder without its last "32" when that folder exists, else
// Windows folder + "\System" when it exists, else the system folder.
Text System16DirOf(const Text& systemDir, const Text& windowsDir, ShellQueries& shell);

// Windows layer: every result ends in exactly one backslash with the flag
// and in none without it.
Text GetSpecialFolderPath(int folderId);
Text GetShFolderPath(int folderId);
Text GetWindowsDir(bool trailing);
Text GetProfileGuessDir(bool trailing);
Text GetShellFolderDir(ShellFolder folder, bool trailing);
inline Text GetDocumentsAndSettingsDir(bool trailing) {
    return GetShellFolderDir(ShellFolder::DocumentsAndSettings, trailing);
}
inline Text GetUserDir(bool trailing) {
    return GetShellFolderDir(ShellFolder::User, trailing);
}
inline Text GetAllUsersDir(bool trailing) {
    return GetShellFolderDir(ShellFolder::AllUsers, trailing);
}
inline Text GetUserLocalAppDataDir(bool trailing) {
    return GetShellFolderDir(ShellFolder::UserLocalAppData, trailing);
}
inline Text GetUserAppDataDir(bool trailing) {
    return GetShellFolderDir(ShellFolder::UserAppData, trailing);
}
inline Text GetAllUsersAppDataDir(bool trailing) {
    return GetShellFolderDir(ShellFolder::AllUsersAppData, trailing);
}
inline Text GetMyDocumentsDir(bool trailing) {
    return GetShellFolderDir(ShellFolder::MyDocuments, trailing);
}
inline Text GetAllUsersDocumentsDir(bool trailing) {
    return GetShellFolderDir(ShellFolder::AllUsersDocuments, trailing);
}
inline Text GetUserStartMenuDir(bool trailing) {
    return GetShellFolderDir(ShellFolder::UserStartMenu, trailing);
}
inline Text GetAllUsersStartMenuDir(bool trailing) {
    return GetShellFolderDir(ShellFolder::AllUsersStartMenu, trailing);
}
inline Text GetUserDesktopDir(bool trailing) {
    return GetShellFolderDir(ShellFolder::UserDesktop, trailing);
}
inline Text GetAllUsersDesktopDir(bool trailing) {
    return GetShellFolderDir(ShellFolder::AllUsersDesktop, trailing);
}

} // namespace zelkor
