#include "environment/shell_folders.h"

namespace zelkor {
namespace {

bool Exists(const Text& path, ShellQueries& shell) {
    return !path.empty() && shell.FolderExists(path);
}

// Up to the last backslash, without it.
Text Parent(const Text& path) {
    const size_t slash = path.rfind('\\');
    return slash == Text::npos ? Text() : path.substr(0, slash);
}

// The shell's folder and the number of parent steps taken while it exists.
Text FromShell(int folderId, int parents, ShellQueries& shell) {
    Text path = shell.ShFolderPath(folderId);
    for (int i = 0; i < parents && Exists(path, shell); ++i)
        path = Parent(path);
    return path;
}

Text WithName(const Text& base, const char* name, ShellQueries& shell) {
    return SetTrailingBackslash(base, true, shell.isLeadByte) + name;
}

Text WindowsBase(ShellQueries& shell) {
    return shell.WindowsFolder();
}

Text UserDirOrGuess(ShellQueries& shell) {
    const Text path = FromShell(kCsidlPersonal, 1, shell);
    return Exists(path, shell) ? path : ProfileGuessDir(false, shell);
}

Text AllUsersDirOrWindows(ShellQueries& shell) {
    const Text path = FromShell(kCsidlCommonAppData, 1, shell);
    return Exists(path, shell) ? path : WindowsBase(shell);
}

// The user's start menu or desktop: the shell's, the user's profile's, or
// the all-users profile's.
Text UserShellFolder(int folderId, const char* name, ShellQueries& shell) {
    const Text path = shell.SpecialFolderPath(folderId);
    if (Exists(path, shell)) return path;
    const Text user = WithName(UserDirOrGuess(shell), name, shell);
    return shell.FolderExists(user) ? user : WithName(AllUsersDirOrWindows(shell), name, shell);
}

Text Resolve(ShellFolder folder, ShellQueries& shell) {
    Text path;
    switch (folder) {
    case ShellFolder::DocumentsAndSettings:
        path = FromShell(kCsidlPersonal, 2, shell);
        return Exists(path, shell) ? path : ProfileGuessDir(false, shell);
    case ShellFolder::User:
        return UserDirOrGuess(shell);
    case ShellFolder::AllUsers:
        return AllUsersDirOrWindows(shell);
    case ShellFolder::UserLocalAppData:
    case ShellFolder::UserAppData:
        path = shell.ShFolderPath(folder == ShellFolder::UserAppData ? kCsidlAppData
                                                                     : kCsidlLocalAppData);
        return Exists(path, shell)
                   ? path
                   : WithName(ProfileGuessDir(false, shell), "Application Data", shell);
    case ShellFolder::AllUsersAppData:
        path = shell.ShFolderPath(kCsidlCommonAppData);
        return Exists(path, shell) ? path : WithName(WindowsBase(shell), "Application Data", shell);
    case ShellFolder::MyDocuments:
        path = shell.ShFolderPath(kCsidlPersonal);
        return Exists(path, shell) ? path
                                   : WithName(ProfileGuessDir(false, shell), "My Documents", shell);
    case ShellFolder::AllUsersDocuments:
        path = shell.ShFolderPath(kCsidlCommonDocuments);
        return Exists(path, shell) ? path : WithName(WindowsBase(shell), "Documents", shell);
    case ShellFolder::UserStartMenu:
        return UserShellFolder(kCsidlStartMenu, "Start Menu", shell);
    case ShellFolder::AllUsersStartMenu:
        path = shell.SpecialFolderPath(kCsidlCommonStartMenu);
        return Exists(path, shell) ? path
                                   : WithName(AllUsersDirOrWindows(shell), "Start Menu", shell);
    case ShellFolder::UserDesktop:
        return UserShellFolder(kCsidlDesktopDirectory, "Desktop", shell);
    case ShellFolder::AllUsersDesktop:
        path = shell.SpecialFolderPath(kCsidlCommonDesktopDirectory);
        return Exists(path, shell) ? path : WithName(AllUsersDirOrWindows(shell), "Desktop", shell);
    }
    return path;
}

} // namespace

Text ProfileGuessDir(bool trailing, ShellQueries& shell) {
    const Text windows = WindowsBase(shell);
    const Text guess = WithName(windows, "Profiles\\", shell) + shell.RegisteredOwner();
    return SetTrailingBackslash(shell.FolderExists(guess) ? guess : windows, trailing,
                                shell.isLeadByte);
}

Text ShellFolderPath(ShellFolder folder, bool trailing, ShellQueries& shell) {
    return SetTrailingBackslash(Resolve(folder, shell), trailing, shell.isLeadByte);
}

Text System16DirOf(const Text& systemDir, const Text& windowsDir, ShellQueries& shell) {
    const size_t at = systemDir.rfind("32");
    if (at != Text::npos) {
        const Text without = systemDir.substr(0, at) + systemDir.substr(at + 2);
        if (shell.FolderExists(without)) return without;
    }
    const Text system = SetTrailingBackslash(windowsDir, true, shell.isLeadByte) + "System";
    return shell.FolderExists(system) ? system : systemDir;
}

} // namespace zelkor
