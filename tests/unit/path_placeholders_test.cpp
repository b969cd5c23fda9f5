/*
 * Tests how placeholders in paths are expanded. ExpandPlaceholders resolves <...> names from the
 * install folders and from a PlaceholderSource. ReplaceFolderPlaceholder decides the separator
 * after a folder value, FormatDateCode and ReplaceDatePlaceholder render <Date=c>, and
 * ShellFolderPath and System16DirOf choose folders through a ShellQueries object. FakeSource
 * records each value it is asked for, so a test can check which lookups happened. FakeShell
 * answers from maps and from a set of folders that count as existing.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "environment/path_placeholders.h"
#include "environment/shell_folders.h"

namespace zelkor {
namespace {

// A pretend machine: every value is its name in a folder of drive D.
class FakeSource final : public PlaceholderSource {
  public:
    // The folders lie on different drives (C, D, E, F), so the drive and disk placeholders show
    // which value each came from. ProgramFilesDir ends in a backslash, to show that no second
    // backslash is added after it.
    std::map<PathValue, Text> values{
        {PathValue::LoggedUserName, "logged"},
        {PathValue::UserName, "owner"},
        {PathValue::CompanyName, "Firm"},
        {PathValue::ComputerName, "PC"},
        {PathValue::CurrentDomainName, "DOM"},
        {PathValue::WindowsDir, "C:\\Windows"},
        {PathValue::SystemDir, "E:\\Windows\\system32"},
        {PathValue::System16Dir, "C:\\Windows\\system"},
        {PathValue::ProgramFilesDir, "C:\\Program Files\\"},
        {PathValue::CommonFilesDir, "C:\\Common"},
        {PathValue::StartMenuDir, "C:\\Menu"},
        {PathValue::FontDir, "C:\\Windows\\Fonts"},
        {PathValue::ProgramDir, "D:\\Agent"},
        {PathValue::OriginDir, "F:\\Origin"},
        {PathValue::TempDir, "D:\\Temp"},
        {PathValue::UserDir, "D:\\Users\\me"},
        {PathValue::UserAppDataDir, "D:\\Users\\me\\AppData"},
        {PathValue::UserLocalAppDataDir, "D:\\Users\\me\\Local"},
        {PathValue::MyDocumentsDir, "D:\\Users\\me\\Documents"},
        {PathValue::UserStartMenuDir, "D:\\Users\\me\\Start Menu"},
        {PathValue::UserDesktopDir, "D:\\Users\\me\\Desktop"},
        {PathValue::DocumentsAndSettingsDir, "D:\\Users"},
        {PathValue::AllUsersDir, "D:\\Users\\Public"},
        {PathValue::AllUsersAppDataDir, "D:\\ProgramData"},
        {PathValue::AllUsersDocumentsDir, "D:\\Users\\Public\\Documents"},
        {PathValue::AllUsersStartMenuDir, "D:\\ProgramData\\Start Menu"},
        {PathValue::AllUsersDesktopDir, "D:\\Users\\Public\\Desktop"},
    };
    // Every PathValue that Value was called with.
    std::set<PathValue> asked;

    Text Value(PathValue which) override {
        asked.insert(which);
        // operator[] gives empty text for a value not listed.
        return values[which];
    }
    // A fixed clock, so the date cases have known expected text.
    LocalDateTime Now() override { return {2008, 12, 9, 14, 5, 7}; }
    char DateSeparator() override { return '.'; }
    char TimeSeparator() override { return ':'; }
    // Only month 12 has a name; any other month gives "?".
    Text MonthName(int month) override { return month == 12 ? "December" : "?"; }
    // The wrapper shows in the expected text where the expansion normalised a path containing
    // "..".
    Text FullPath(const Text& path) override { return "FULL(" + path + ")"; }
};

// The install, common and auxiliary folders, in the order that the <Common Folder> and <Auxiliary
// Folder> cases rely on.
const InstallDirs kDirs{"C:\\Prog", "C:\\Shared", "C:\\Aux"};

// A folder value gains a backslash before following text, keeps a single one when the text already
// has one, and gains none at the end or before a blank. Placeholder names match regardless of
// case.
TEST(PathPlaceholders, TableOfExpansions) {
    // Some names expand to nothing: <AbsoluteDir>, the project, vendor and entered names, and
    // <UnInstallExePath>. <RunTimeDir_3> is an empty folder, so only its backslash remains, while
    // <RunTimeDir_9> and unknown names stay as written. <LastExecutableExitCode> gives "0".
    const struct {
        const char* text;
        // A Drive placeholder gives "X:\\" and a Disk placeholder gives "X:". <SrcDir> and
        // <ServiceDir> both give ProgramDir, and <WinSysDir> and <WinSys32Dir> both give
        // SystemDir.
        const char* expanded;
    } cases[] = {
        {"<InstallDir>App.exe", "C:\\Prog\\App.exe"},
        {"<InstallDir>\\App.exe", "C:\\Prog\\App.exe"},
        {"<InstallDir>", "C:\\Prog"},
        {"<InstallDir> /switch", "C:\\Prog /switch"},
        {"<installdir>app.exe", "C:\\Prog\\app.exe"},
        {"|<WinDir>|<TempDir>|", "|C:\\Windows|D:\\Temp|"},
        {"<Application Folder>App.exe <InstallDir>x", "C:\\Prog\\App.exe x"},
        {"<AbsoluteDir>C:\\Abs\\App.exe", "C:\\Abs\\App.exe"},
        {"<RunTimeDir_3>App.exe", "\\App.exe"},
        {"<RunTimeDir_9>App.exe", "<RunTimeDir_9>App.exe"},
        {"<ProjectName><ProgramVersion>App<VendorCompanyName>.exe", "App.exe"},
        {"<EnteredUserName><EnteredCompanyName><EnteredStartProgramMenu><ProgramDescriptiveName>x",
         "x"},
        {"<UserName>-<LoggedUserName>-<CompanyName>-<ComputerName>-<CurrentDomainName>",
         "owner-logged-Firm-PC-DOM"},
        {"<LastExecutableExitCode>", "0"},
        {"<UnInstallExePath>a\\\\b", "a\\b"},
        {"<Common Folder>x|<Auxiliary Folder>y", "C:\\Shared\\x|C:\\Aux\\y"},
        {"<InstallCommonDir>x <InstallAuxDir>y", "C:\\Shared\\x C:\\Aux\\y"},
        {"<Windows Directory>a <System Directory>b <System16 Directory>c",
         "C:\\Windows\\a E:\\Windows\\system32\\b C:\\Windows\\system\\c"},
        {"<WinSysDir>a <WinSys32Dir>b <WinSys16Dir>c",
         "E:\\Windows\\system32\\a E:\\Windows\\system32\\b C:\\Windows\\system\\c"},
        {"<InstallDrive>x <WinDrive>y <WinSysDrive>z <OriginDrive>w", "C:\\x C:\\y E:\\z F:\\w"},
        {"<InstallDisk>x <WinDisk>y <WinSysDisk>z <OriginDisk>w", "C:x C:y E:z F:w"},
        {"<ProgramFilesDir>App", "C:\\Program Files\\App"},
        {"<CommonFilesDir>a <StartMenuDir>b <FontDir>c",
         "C:\\Common\\a C:\\Menu\\b C:\\Windows\\Fonts\\c"},
        {"<SrcDir>a <OriginDir>b <TempDir>c <ServiceDir>d",
         "D:\\Agent\\a F:\\Origin\\b D:\\Temp\\c D:\\Agent\\d"},
        {"<UserDir>a <UserAppDataDir>b <UserLocalAppDataDir>c <MyDocumentsDir>d",
         "D:\\Users\\me\\a D:\\Users\\me\\AppData\\b D:\\Users\\me\\Local\\c "
         "D:\\Users\\me\\Documents\\d"},
        {"<UserStartMenuDir>a <UserDesktopDir>b <DocumentsAndSettingsDir>c",
         "D:\\Users\\me\\Start Menu\\a D:\\Users\\me\\Desktop\\b D:\\Users\\c"},
        {"<AllUsersDir>a <AllUsersAppDataDir>b <AllUsersDocumentsDir>c",
         "D:\\Users\\Public\\a D:\\ProgramData\\b D:\\Users\\Public\\Documents\\c"},
        {"<AllUsersStartMenuDir>a <AllUsersDesktopDir>b",
         "D:\\ProgramData\\Start Menu\\a D:\\Users\\Public\\Desktop\\b"},
        {"\\\\server\\share\\<InstallDir>\\\\x", "\\\\server\\share\\C:\\Prog\\x"},
        {"\\\\server\\\\share", "\\\\server\\\\share"},
        {"a\\\\b <Unknown>", "a\\\\b <Unknown>"},
        {"<Date=6>", "2008-12-09"},
        {"<Date=9>", "<Date=9>"},
        {"<Date=1>_<Date=2>", "09-12-08_<Date=2>"},
        {"<InstallDir>..\\App.exe", "FULL(C:\\Prog\\..\\App.exe)"},
        {"|<InstallDir>..\\a|b|", "|FULL(C:\\Prog\\..\\a)|b|"},
        {"plain\\..\\path", "FULL(plain\\..\\path)"},
        {"no placeholders", "no placeholders"},
    };
    // Doubled backslashes collapse once a placeholder has been replaced, but the leading pair of a
    // network path stays, and text without a known placeholder keeps its doubles. Text with ".."
    // goes through FullPath, as a whole or item by item between '|' signs. Only the first
    // <Date=...> is replaced. A fresh FakeSource per case keeps the values unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FakeSource source;
        EXPECT_EQ(ExpandPlaceholders(c.text, "\\", kDirs, source), c.expanded);
    }
}

// Values are fetched per placeholder found, not all at once; "<WinDir>" asks for WindowsDir alone.
TEST(PathPlaceholders, ValuesAreAskedOnlyForPlaceholdersThatOccur) {
    FakeSource source;
    EXPECT_EQ(ExpandPlaceholders("<WinDir>x", "\\", kDirs, source), "C:\\Windows\\x");
    EXPECT_EQ(source.asked, std::set<PathValue>{PathValue::WindowsDir});
}

// The arguments are the text, the placeholder, the folder value and the separator. Matching
// ignores case, as the "<p>" case shows.
TEST(PathPlaceholders, SuffixRuleOfTheFirstOccurrence) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"<P>a <P>b", "V/a V/b"}, // decided at the first occurrence
        {"<P> <P>b", "V Vb"},     // a blank after the first drops it for all
        {",<P>,x,", ",V,x,"},     // closes a list item
        {"a<P>,b,a", "aV/,b,a"},  // not a list: first and last differ
        {"<<P><", "<V/<"},        // "<" never counts as a delimiter
        {"x<P>xyx", "xV/xyx"},    // nor does a letter
        {"<p>", "V"},             // at the end
        {"nothing", "nothing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReplaceFolderPlaceholder(c.text, "<P>", "V", "/"), c.result);
    }
}

// Codes '1' to '6' place day, month and year in different orders, with '-' between them and either
// two or four year digits. '7' adds the time, joined by the time separator. '#' joins day, month
// name and year with the date separator. '8' gives empty text.
TEST(PathPlaceholders, DateCodes) {
    const LocalDateTime at{2008, 12, 9, 14, 5, 7};
    const struct {
        char code;
        const char* text;
    } cases[] = {
        {'#', "09.December.2008"},
        {'0', "3265"},
        {'1', "09-12-08"},
        {'2', "12-09-08"},
        {'3', "08-12-09"},
        {'4', "09-12-2008"},
        {'5', "12-09-2008"},
        {'6', "2008-12-09"},
        {'7', "2008-12-09 14:05:07"},
        {'8', ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateCode(c.code, at, '.', ':', "December"), c.text) << c.code;
    // The date separator argument does not reach code '7'; only the time separator changes its
    // output.
    EXPECT_EQ(FormatDateCode('7', at, '/', '.', ""), "2008-12-09 14.05.07");
    EXPECT_EQ(FormatDateCode('0', {1999, 12, 31, 12, 0, 0}, '.', ':', ""), "0");
    EXPECT_EQ(FormatDateCode('0', {1999, 12, 30, 0, 0, 0}, '.', ':', ""), "2");
    // Leap years by the Gregorian rules, across the clock's whole range.
    const struct {
        LocalDateTime at;
        const char* days;
    } dayCounts[] = {
        {{2000, 3, 1, 0, 0, 0}, "60"},
        {{2100, 3, 1, 0, 0, 0}, "36584"},
        {{1600, 2, 29, 0, 0, 0}, "146038"},
        {{30827, 12, 31, 23, 59, 59}, "10529210"},
    };
    // The century rows check both Gregorian exceptions: a year divisible by 100 but not 400 is
    // common, and one divisible by 400 is a leap year.
    for (const auto& c : dayCounts)
        EXPECT_EQ(FormatDateCode('0', c.at, '.', ':', ""), c.days) << c.at.year;

    FakeSource source;
    // The name matches in lower case.
    EXPECT_EQ(ReplaceDatePlaceholder("a<date=6>b", source), "a2008-12-09b");
    // Without a closing '>' the text stays as it is.
    EXPECT_EQ(ReplaceDatePlaceholder("a<Date=6", source), "a<Date=6");
    // A '>' before the tag does not close it.
    EXPECT_EQ(ReplaceDatePlaceholder("a>b<Date=6", source), "a>b<Date=6");
    // An empty code leaves the placeholder unchanged.
    EXPECT_EQ(ReplaceDatePlaceholder("<Date=>", source), "<Date=>");
}

// Folders of a pretend machine for the shell rules.
class FakeShell final : public ShellQueries {
  public:
    std::map<int, Text> shFolder;
    std::map<int, Text> special;
    std::set<Text> folders;
    // An id that was never set gives empty text, which the rules treat as no answer from the
    // shell.
    Text ShFolderPath(int id) override { return shFolder.count(id) ? shFolder[id] : Text(); }
    Text SpecialFolderPath(int id) override { return special.count(id) ? special[id] : Text(); }
    // Only paths placed in the set count as existing.
    bool FolderExists(const Text& path) override { return folders.count(path) > 0; }
    Text WindowsFolder() override { return "C:\\WINDOWS"; }
    Text RegisteredOwner() override { return "Ann"; }
};

// Shell answers come from SHGetFolderPathA-style entries. DocumentsAndSettings climbs two levels
// above the Documents folder, User climbs one, and AllUsers climbs one above the common app data
// folder, to "X:". Passing true appends a backslash: "X:" becomes "X:\\".
TEST(ShellFolders, ShellFirstParentsWhileTheyExist) {
    FakeShell shell;
    shell.shFolder[kCsidlPersonal] = "C:\\Users\\Ann\\Documents";
    shell.shFolder[kCsidlCommonAppData] = "X:\\Data";
    shell.folders = {"C:\\Users\\Ann\\Documents", "C:\\Users\\Ann", "C:\\Users", "X:\\Data", "X:"};
    EXPECT_EQ(ShellFolderPath(ShellFolder::DocumentsAndSettings, false, shell), "C:\\Users");
    EXPECT_EQ(ShellFolderPath(ShellFolder::User, true, shell), "C:\\Users\\Ann\\");
    EXPECT_EQ(ShellFolderPath(ShellFolder::MyDocuments, false, shell), "C:\\Users\\Ann\\Documents");
    EXPECT_EQ(ShellFolderPath(ShellFolder::AllUsers, false, shell), "X:");
    EXPECT_EQ(ShellFolderPath(ShellFolder::AllUsers, true, shell), "X:\\");
    EXPECT_EQ(ShellFolderPath(ShellFolder::AllUsersAppData, true, shell), "X:\\Data\\");
}

TEST(ShellFolders, EachFolderAsksItsOwnShellEntry) {
    const struct {
        ShellFolder folder;
        int id;
        bool special; // SHGetSpecialFolderPathA rather than SHGetFolderPathA
    } cases[] = {
        {ShellFolder::UserLocalAppData, kCsidlLocalAppData, false},
        {ShellFolder::UserAppData, kCsidlAppData, false},
        {ShellFolder::AllUsersAppData, kCsidlCommonAppData, false},
        {ShellFolder::MyDocuments, kCsidlPersonal, false},
        {ShellFolder::AllUsersDocuments, kCsidlCommonDocuments, false},
        {ShellFolder::UserStartMenu, kCsidlStartMenu, true},
        {ShellFolder::AllUsersStartMenu, kCsidlCommonStartMenu, true},
        {ShellFolder::UserDesktop, kCsidlDesktopDirectory, true},
        {ShellFolder::AllUsersDesktop, kCsidlCommonDesktopDirectory, true},
    };
    for (const auto& c : cases) {
        // A fresh shell for each case, with the answer only under that folder's id. A wrong id
        // would fall back to another path.
        FakeShell shell;
        (c.special ? shell.special : shell.shFolder)[c.id] = "S:\\Shell";
        // The answer is used only when the folder exists.
        shell.folders.insert("S:\\Shell");
        EXPECT_EQ(ShellFolderPath(c.folder, false, shell), "S:\\Shell") << int(c.folder);
    }
}

// With no shell answers, user folders fall under the Windows folder. Once a Profiles subfolder
// named after the registered owner exists, they move there. The all-users folders stay directly
// under the Windows folder.
TEST(ShellFolders, FallbacksWithoutTheShell) {
    FakeShell shell;
    // No profile folder exists yet, so the Windows folder itself is the base.
    EXPECT_EQ(ShellFolderPath(ShellFolder::UserAppData, false, shell),
              "C:\\WINDOWS\\Application Data");
    shell.folders.insert("C:\\WINDOWS\\Profiles\\Ann");
    EXPECT_EQ(ShellFolderPath(ShellFolder::UserAppData, false, shell),
              "C:\\WINDOWS\\Profiles\\Ann\\Application Data");
    EXPECT_EQ(ShellFolderPath(ShellFolder::UserLocalAppData, true, shell),
              "C:\\WINDOWS\\Profiles\\Ann\\Application Data\\");
    EXPECT_EQ(ShellFolderPath(ShellFolder::MyDocuments, false, shell),
              "C:\\WINDOWS\\Profiles\\Ann\\My Documents");
    EXPECT_EQ(ShellFolderPath(ShellFolder::AllUsersDocuments, false, shell),
              "C:\\WINDOWS\\Documents");
    EXPECT_EQ(ShellFolderPath(ShellFolder::AllUsersAppData, false, shell),
              "C:\\WINDOWS\\Application Data");
    EXPECT_EQ(ShellFolderPath(ShellFolder::AllUsersStartMenu, false, shell),
              "C:\\WINDOWS\\Start Menu");
    EXPECT_EQ(ShellFolderPath(ShellFolder::AllUsersDesktop, false, shell), "C:\\WINDOWS\\Desktop");
    // The user's start menu falls back to the all-users one when the user's
    // profile has none.
    EXPECT_EQ(ShellFolderPath(ShellFolder::UserStartMenu, false, shell), "C:\\WINDOWS\\Start Menu");
    // With the profile's Desktop folder present, the user desktop comes from the profile, with a
    // trailing backslash when asked for.
    shell.folders.insert("C:\\WINDOWS\\Profiles\\Ann\\Desktop");
    EXPECT_EQ(ShellFolderPath(ShellFolder::UserDesktop, true, shell),
              "C:\\WINDOWS\\Profiles\\Ann\\Desktop\\");
    // A shell answer takes precedence over the profile fallback. Its trailing backslash is removed
    // when none is asked for: "D:\\Desk\\" becomes "D:\\Desk".
    shell.special[kCsidlDesktopDirectory] = "D:\\Desk\\";
    shell.folders.insert("D:\\Desk\\");
    EXPECT_EQ(ShellFolderPath(ShellFolder::UserDesktop, false, shell), "D:\\Desk");
}

// Candidates are tried in order: the system path without its last "32", then the Windows folder
// plus "\\System", then the system path unchanged. The first candidate that exists is taken.
TEST(ShellFolders, System16Dir) {
    FakeShell shell;
    // No candidate exists, so the system path comes back as given.
    EXPECT_EQ(System16DirOf("C:\\WIN\\system32", "C:\\WIN", shell), "C:\\WIN\\system32");
    shell.folders.insert("C:\\WIN\\System");
    EXPECT_EQ(System16DirOf("C:\\WIN\\system32", "C:\\WIN", shell), "C:\\WIN\\System");
    shell.folders.insert("C:\\WIN\\system");
    // "C:\\WIN\\system" is the system path without "32", and it takes precedence over the Windows
    // folder's "System".
    EXPECT_EQ(System16DirOf("C:\\WIN\\system32", "C:\\WIN", shell), "C:\\WIN\\system");
    // Only the last "32" goes, wherever it is; a path without one keeps the
    // fallback to the Windows folder's "System".
    shell.folders.insert("D:\\W32\\sys");
    EXPECT_EQ(System16DirOf("D:\\W32\\sys32", "C:\\WIN", shell), "D:\\W32\\sys");
    shell.folders.insert("D:\\W\\sys_32x");
    shell.folders.insert("D:\\W32\\sys_x");
    // Removing the last "32" from "D:\\W32\\sys_32x" leaves "D:\\W32\\sys_x", which exists.
    EXPECT_EQ(System16DirOf("D:\\W32\\sys_32x", "C:\\WIN", shell), "D:\\W32\\sys_x");
    // "32" becomes empty text, which does not exist, so the Windows folder's "System" is used.
    EXPECT_EQ(System16DirOf("32", "C:\\WIN", shell), "C:\\WIN\\System");
    // "3" has no "32", and "D:\\none\\System" does not exist, so "3" comes back unchanged.
    EXPECT_EQ(System16DirOf("3", "D:\\none", shell), "3");
}

} // namespace
} // namespace zelkor
