#include "environment/path_placeholders.h"

#include "util/lists.h"

namespace zelkor {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Runs of "d", "m", "y", "h", "n" and "s" (two digits; "mmmm" is the month's
// name, "yyyy" the whole year); "/" and ":" are the separators.
Text FormatPattern(const char* pattern, const LocalDateTime& t, char dateSep, char timeSep,
                   const Text& monthName) {
    Text out;
    for (const char* p = pattern; *p;) {
        const char c = *p;
        int run = 1;
        while (p[run] == c)
            ++run;
        int value = -1;
        switch (c) {
        case 'd':
            value = t.day;
            break;
        case 'm':
            value = t.month;
            break;
        case 'y':
            value = run == 4 ? t.year : t.year % 100;
            break;
        case 'h':
            value = t.hour;
            break;
        case 'n':
            value = t.minute;
            break;
        case 's':
            value = t.second;
            break;
        default:
            out += c == '/' ? dateSep : c == ':' ? timeSep : c;
            ++p;
            continue;
        }
        out += c == 'm' && run == 4 ? monthName : ZeroPad(value, run == 4 ? 4 : 2);
        p += run;
    }
    return out;
}

// Whole days from 1 January 2000 to the moment, as a count of seconds.
int64_t SecondsSince2000(const LocalDateTime& t) {
    int64_t y = t.year;
    const int64_t m = t.month;
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
    const int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 730425;
    return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

Text RemovePlaceholder(const Text& text, const Text& placeholder) {
    return ReplaceAllIgnoreCase(text, placeholder, Text());
}

bool HasDotSegment(const Text& text) {
    return text.find("\\..") != Text::npos || text.find("..\\") != Text::npos;
}

} // namespace

Text FormatDateCode(char code, const LocalDateTime& now, char dateSeparator, char timeSeparator,
                    const Text& monthName) {
    static const char* const kPatterns[] = {nullptr,      "dd-mm-yy",           "mm-dd-yy",
                                            "yy-mm-dd",   "dd-mm-yyyy",         "mm-dd-yyyy",
                                            "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss"};
    if (code == '#')
        return FormatPattern("dd/mmmm/yyyy", now, dateSeparator, timeSeparator, monthName);
    if (code == '0') {
        const int64_t seconds = SecondsSince2000(now);
        return IntToText((seconds < 0 ? -seconds : seconds) / 86400);
    }
    if (code < '1' || code > '7') return Text();
    return FormatPattern(kPatterns[code - '0'], now, dateSeparator, timeSeparator, monthName);
}

Text ReplaceFolderPlaceholder(const Text& text, const Text& placeholder, const Text& value,
                              const Text& suffix) {
    const int at = PosIgnoreCase(placeholder, text);
    if (at == 0 || placeholder.empty()) return text;
    const size_t after = size_t(at - 1) + placeholder.size();
    bool dropSuffix = after >= text.size() || text[after] == ' ';
    if (!dropSuffix) {
        const char next = text[after];
        dropSuffix = text.front() == text.back() && next == text.front() && next != '<' &&
                     !IsAsciiLetter(next);
    }
    return ReplaceAllIgnoreCase(text, placeholder, dropSuffix ? value : value + suffix);
}

Text ReplaceDatePlaceholder(const Text& text, PlaceholderSource& source) {
    const int open = PosIgnoreCase("<Date=", text);
    if (open == 0) return text;
    const int close = PosFrom(">", text, open);
    if (close == 0) return text;
    Text result = text;
    const size_t at = size_t(open - 1);
    result.erase(at, 6);
    if (at >= result.size()) return text;
    const char code = result[at];
    if (code != '#' && (code < '0' || code > '7')) return text;
    result.erase(at, at + 1 < result.size() ? 2 : 1);
    const LocalDateTime now = source.Now();
    result.insert(at, FormatDateCode(code, now, source.DateSeparator(), source.TimeSeparator(),
                                     source.MonthName(now.month)));
    return result;
}

Text ExpandDotSegments(const Text& text, PlaceholderSource& source) {
    if (!HasDotSegment(text)) return text;
    if ((text[0] == ',' || text[0] == '|') && ListItemCount(text) > 0) {
        Text list = text;
        const int count = ListItemCount(text);
        for (int i = 0; i < count; ++i) {
            const Text item = ListItem(list, i, Text());
            if (HasDotSegment(item)) ListSetItem(list, i, source.FullPath(item));
        }
        return list;
    }
    return source.FullPath(text);
}

Text ExpandPlaceholders(const Text& textIn, const Text& suffix, const InstallDirs& dirs,
                        PlaceholderSource& source) {
    if (textIn.find('<') == Text::npos) return ExpandDotSegments(textIn, source);
    Text text = textIn;
    if (PosIgnoreCase("<Date=", text)) text = ReplaceDatePlaceholder(text, source);

    // Plain values, and placeholders that only an installer could fill.
    const struct {
        const char* name;
        PathValue value;
    } plain[] = {{"<LoggedUserName>", PathValue::LoggedUserName},
                 {"<UserName>", PathValue::UserName},
                 {"<CompanyName>", PathValue::CompanyName},
                 {"<ComputerName>", PathValue::ComputerName},
                 {"<CurrentDomainName>", PathValue::CurrentDomainName}};
    for (const auto& p : plain)
        if (PosIgnoreCase(p.name, text))
            text = ReplaceAllIgnoreCase(text, p.name, source.Value(p.value));
    text = ReplaceAllIgnoreCase(text, "<LastExecutableExitCode>", "0");
    for (const char* removed :
         {"<EnteredUserName>", "<EnteredCompanyName>", "<EnteredStartProgramMenu>",
          "<VendorCompanyName>", "<ProjectName>", "<ProgramDescriptiveName>", "<ProgramVersion>"})
        text = RemovePlaceholder(text, removed);

    const Text checkpoint = text;
    text = RemovePlaceholder(text, "<UnInstallExePath>");

    auto folder = [&](const char* name, const Text& value) {
        text = ReplaceFolderPlaceholder(text, name, value, suffix);
    };
    auto sourced = [&](const char* name, PathValue value) {
        if (PosIgnoreCase(name, text)) folder(name, source.Value(value));
    };
    for (int i = 1; i <= 8; ++i)
        folder(("<RunTimeDir_" + IntToText(i) + ">").c_str(), Text());
    folder("<Application Folder>", dirs.install);
    folder("<Common Folder>", dirs.common);
    folder("<Auxiliary Folder>", dirs.auxiliary);
    sourced("<Windows Directory>", PathValue::WindowsDir);
    sourced("<System Directory>", PathValue::SystemDir);
    sourced("<System16 Directory>", PathValue::System16Dir);
    for (const char* shortName : {"<InstallDir>", "<InstallCommonDir>", "<InstallAuxDir>"})
        if (text != checkpoint) text = RemovePlaceholder(text, shortName);
    text = RemovePlaceholder(text, "<AbsoluteDir>");
    folder("<InstallDir>", dirs.install);
    folder("<InstallCommonDir>", dirs.common);
    folder("<InstallAuxDir>", dirs.auxiliary);
    text = RemovePlaceholder(text, "<AbsoluteDir>");
    sourced("<WinDir>", PathValue::WindowsDir);
    sourced("<WinSysDir>", PathValue::SystemDir);
    sourced("<WinSys32Dir>", PathValue::SystemDir);
    sourced("<WinSys16Dir>", PathValue::System16Dir);

    // Drives and disks: the first three or two characters of a folder.
    const struct {
        const char* drive;
        const char* disk;
        int which; // -1: the installation folder
        PathValue value;
    } drives[] = {{"<InstallDrive>", "<InstallDisk>", -1, PathValue::WindowsDir},
                  {"<WinDrive>", "<WinDisk>", 0, PathValue::WindowsDir},
                  {"<WinSysDrive>", "<WinSysDisk>", 0, PathValue::SystemDir},
                  {"<OriginDrive>", "<OriginDisk>", 0, PathValue::OriginDir}};
    for (int length = 3; length >= 2; --length) {
        for (const auto& d : drives) {
            const char* name = length == 3 ? d.drive : d.disk;
            if (!PosIgnoreCase(name, text)) continue;
            const Text value = d.which < 0 ? dirs.install : source.Value(d.value);
            text = ReplaceAllIgnoreCase(text, name, value.substr(0, size_t(length)));
        }
    }

    const struct {
        const char* name;
        PathValue value;
    } folders[] = {{"<ProgramFilesDir>", PathValue::ProgramFilesDir},
                   {"<CommonFilesDir>", PathValue::CommonFilesDir},
                   {"<StartMenuDir>", PathValue::StartMenuDir},
                   {"<FontDir>", PathValue::FontDir},
                   {"<SrcDir>", PathValue::ProgramDir},
                   {"<OriginDir>", PathValue::OriginDir},
                   {"<TempDir>", PathValue::TempDir},
                   {"<ServiceDir>", PathValue::ProgramDir},
                   {"<UserDir>", PathValue::UserDir},
                   {"<UserAppDataDir>", PathValue::UserAppDataDir},
                   {"<UserLocalAppDataDir>", PathValue::UserLocalAppDataDir},
                   {"<MyDocumentsDir>", PathValue::MyDocumentsDir},
                   {"<UserStartMenuDir>", PathValue::UserStartMenuDir},
                   {"<UserDesktopDir>", PathValue::UserDesktopDir},
                   {"<DocumentsAndSettingsDir>", PathValue::DocumentsAndSettingsDir},
                   {"<AllUsersDir>", PathValue::AllUsersDir},
                   {"<AllUsersAppDataDir>", PathValue::AllUsersAppDataDir},
                   {"<AllUsersDocumentsDir>", PathValue::AllUsersDocumentsDir},
                   {"<AllUsersStartMenuDir>", PathValue::AllUsersStartMenuDir},
                   {"<AllUsersDesktopDir>", PathValue::AllUsersDesktopDir}};
    for (const auto& f : folders)
        sourced(f.name, f.value);

    text = text != checkpoint ? CollapseBackslashes(text, false, source.isLeadByte) : checkpoint;
    return ExpandDotSegments(text, source);
}

} // namespace zelkor
