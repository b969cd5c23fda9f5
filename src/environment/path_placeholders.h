// Paths written with placeholders ("<InstallDir>App.exe", "<WinDir>",
// "<Date=6>") turned into real paths on the spot.
#pragma once

#include "util/dates.h"
#include "util/path_text.h"
#include "util/text.h"

namespace zelkor {

// The values behind the placeholders, asked only for placeholders that
// occur. Folders come without trailing backslash, except the registry
// values, which come as read.
enum class PathValue {
    LoggedUserName,
    UserName,
    CompanyName,
    ComputerName,
    CurrentDomainName,
    WindowsDir,
    SystemDir,
    System16Dir,
    ProgramFilesDir,
    CommonFilesDir,
    StartMenuDir,
    FontDir,
    ProgramDir,
    OriginDir,
    TempDir,
    UserDir,
    UserAppDataDir,
    UserLocalAppDataDir,
    MyDocumentsDir,
    UserStartMenuDir,
    UserDesktopDir,
    DocumentsAndSettingsDir,
    AllUsersDir,
    AllUsersAppDataDir,
    AllUsersDocumentsDir,
    AllUsersStartMenuDir,
    AllUsersDesktopDir,
};

class PlaceholderSource {
  public:
    virtual Text Value(PathValue which) = 0;
    // The current local time with the user's separators and month name.
    virtual LocalDateTime Now() = 0;
    virtual char DateSeparator() = 0;
    virtual char TimeSeparator() = 0;
    virtual Text MonthName(int month) = 0; // 1..12
    // The platform's full path of a (possibly relative) path.
    virtual Text FullPath(const Text& path) = 0;
    LeadByteTest isLeadByte = NoLeadBytes;

  protected:
    ~PlaceholderSource() = default;
};

// The installation, common and auxiliary folders, used as set.
struct InstallDirs {
    Text install;
    Text common;
    Text auxiliary;
};

// The date for a format code "#" or "0" to "7"; empty for any other code.
Text FormatDateCode(char code, const LocalDateTime& now, char dateSeparator, char timeSeparator,
                    const Text& monthName);

// Every occurrence of the placeholder (ignoring case) becomes the value
// and the suffix; the suffix is left out when the first occurrence ends the
// text, is followed by a blank, or closes an item of a delimited list.
Text ReplaceFolderPlaceholder(const Text& text, const Text& placeholder, const Text& value,
                              const Text& suffix);
// The first "<Date=c>" becomes today's date in format c.
Text ReplaceDatePlaceholder(const Text& text, PlaceholderSource& source);
// A path with "\.." or "..\" becomes its full path; in a list starting
// with "," or "|" each such item does.
Text ExpandDotSegments(const Text& text, PlaceholderSource& source);
Text ExpandPlaceholders(const Text& text, const Text& suffix, const InstallDirs& dirs,
                        PlaceholderSource& source);

// Windows layer. The installation folders are kept for the process.
void SetInstallDirs(const Text& install, const Text& common, const Text& auxiliary);
Text ExpandPlaceholders(const Text& text, const Text& suffix);
// "/OriginExe=" once found, else the program's own path; the folder is
// worked out at first use and kept.
Text GetOriginExe();
Text GetOriginDir();
Text GetSystem16Dir();
Text GetFontDir();

} // namespace zelkor
