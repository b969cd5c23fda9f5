/*
 * Finds the shell's per-user and all-users folders through a ShellQueries object. When the shell
 * gives no existing folder, it falls back to paths built under the Windows folder or a guessed
 * profile. Resolve handles the three profile-level folders by walking up from the documents or
 * common application data folder, and every other folder through the kFolderRules row at its
 * offset from UserLocalAppData. System16DirOf derives the 16-bit system folder from the system
 * folder's name.
 */
#include "environment/shell_folders.h"

namespace zelkor {
namespace {

// An empty path counts as missing without asking the shell.
bool Exists(const Text& path, ShellQueries& shell) {
    return !path.empty() && shell.FolderExists(path);
}

// Up to the last backslash, without it.
Text Parent(const Text& path) {
    const size_t slash = path.find_last_of("\\");
    return slash == Text::npos ? Text() : path.substr(0, slash);
}

// The shell's folder and the number of parent steps taken while it exists.
Text FromShell(int folderId, int parents, ShellQueries& shell) {
    Text path = shell.ShFolderPath(folderId);
    // A parent step is taken only while the current path exists: "C:\Docs\X\My Documents" with two
    // steps gives "C:\Docs" when both folders exist. The result may still be missing, which the
    // callers check.
    for (int i = 0; i < parents && Exists(path, shell); ++i)
        path = Parent(path);
    return path;
}

Text WithName(const Text& base, const char* name, ShellQueries& shell) {
    Text path = SetTrailingBackslash(base, true, shell.isLeadByte);
    path += name;
    return path;
}

Text WindowsBase(ShellQueries& shell) {
    return shell.WindowsFolder();
}

Text UserDirOrGuess(ShellQueries& shell) {
    // The user's profile is taken as the parent of the personal documents folder.
    const Text path = FromShell(kCsidlPersonal, 1, shell);
    return Exists(path, shell) ? path : ProfileGuessDir(false, shell);
}

Text AllUsersDirOrWindows(ShellQueries& shell) {
    const Text path = FromShell(kCsidlCommonAppData, 1, shell);
    // The all-users folder is taken as the parent of the common application data folder.
    return Exists(path, shell) ? path : WindowsBase(shell);
}

// From ShellFolder::UserLocalAppData on, in that order: the shell's folder,
// else a name under a fallback folder. Ids with the create flag (0x8000) are
// asked through SHGetFolderPathA, the others through SHGetSpecialFolderPathA.
struct FolderRule {
    enum Fallback : unsigned char {
        Profile,
        Windows,
        AllUsers,
        UserThenAllUsers, // the user's profile when that folder exists there
    };
    const char* name;
    unsigned short folderId;
    Fallback fallback;
};

// Indexed by a ShellFolder's distance from UserLocalAppData, so the rows must keep that enum's
// order.
constexpr FolderRule kFolderRules[] = {
    {"Application Data", kCsidlLocalAppData, FolderRule::Profile},
    {"Application Data", kCsidlAppData, FolderRule::Profile},
    {"Application Data", kCsidlCommonAppData, FolderRule::Windows},
    {"My Documents", kCsidlPersonal, FolderRule::Profile},
    {"Documents", kCsidlCommonDocuments, FolderRule::Windows},
    {"Start Menu", kCsidlStartMenu, FolderRule::UserThenAllUsers},
    {"Start Menu", kCsidlCommonStartMenu, FolderRule::AllUsers},
    {"Desktop", kCsidlDesktopDirectory, FolderRule::UserThenAllUsers},
    {"Desktop", kCsidlCommonDesktopDirectory, FolderRule::AllUsers},
};

Text FromRule(const FolderRule& rule, ShellQueries& shell) {
    const Text path = rule.folderId & 0x8000 ? shell.ShFolderPath(rule.folderId)
                                             : shell.SpecialFolderPath(rule.folderId);
    if (Exists(path, shell)) return path;
    switch (rule.fallback) {
    case FolderRule::Profile:
        // The Profile and Windows fallbacks add the name without checking that the result exists.
        return WithName(ProfileGuessDir(false, shell), rule.name, shell);
    case FolderRule::Windows:
        return WithName(WindowsBase(shell), rule.name, shell);
    case FolderRule::UserThenAllUsers: {
        const Text user = WithName(UserDirOrGuess(shell), rule.name, shell);
        // A user folder that does not exist falls through to the all-users base below.
        if (shell.FolderExists(user)) return user;
        break;
    }
    case FolderRule::AllUsers:
        break;
    }
    return WithName(AllUsersDirOrWindows(shell), rule.name, shell);
}

Text Resolve(ShellFolder folder, ShellQueries& shell) {
    switch (folder) {
    case ShellFolder::DocumentsAndSettings: {
        // Two levels above the personal documents folder, such as the folder holding every
        // profile.
        const Text path = FromShell(kCsidlPersonal, 2, shell);
        return Exists(path, shell) ? path : ProfileGuessDir(false, shell);
    }
    case ShellFolder::User:
        return UserDirOrGuess(shell);
    case ShellFolder::AllUsers:
        return AllUsersDirOrWindows(shell);
    default:
        return FromRule(kFolderRules[int(folder) - int(ShellFolder::UserLocalAppData)], shell);
    }
}

} // namespace

Text ProfileGuessDir(bool trailing, ShellQueries& shell) {
    const Text windows = WindowsBase(shell);
    Text guess = WithName(windows, "Profiles\\", shell);
    guess += shell.RegisteredOwner();
    // When the owner's profile does not exist, the Windows folder itself is the guess.
    return SetTrailingBackslash(shell.FolderExists(guess) ? guess : windows, trailing,
                                shell.isLeadByte);
}

Text ShellFolderPath(ShellFolder folder, bool trailing, ShellQueries& shell) {
    return SetTrailingBackslash(Resolve(folder, shell), trailing, shell.isLeadByte);
}

Text System16DirOf(const Text& systemDir, const Text& windowsDir, ShellQueries& shell) {
    // The last "32" of the path, sought by hand: rfind for a text would
    // bring 124 bytes for this one call.
    size_t end = systemDir.size();
    // Moves end back until the two characters before it are "32": "C:\WINDOWS\system32" stops at
    // its full length and yields "C:\WINDOWS\system". Without any "32", end drops below 2 and only
    // "System" under the Windows folder is tried.
    while (end >= 2 && !(systemDir[end - 2] == '3' && systemDir[end - 1] == '2'))
        --end;
    if (end >= 2) {
        Text without = systemDir;
        without.erase(end - 2, 2);
        if (shell.FolderExists(without)) return without;
    }
    Text system = SetTrailingBackslash(windowsDir, true, shell.isLeadByte);
    system += "System";
    return shell.FolderExists(system) ? system : systemDir;
}

} // namespace zelkor
