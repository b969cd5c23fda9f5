/*
 * Expands a path written with angle-bracket placeholders into a real path, taking every platform
 * answer from a PlaceholderSource. ExpandPlaceholders first replaces one "<Date=c>" with a date
 * built by FormatDateCode. It then walks the kExpansionSteps table in order, filling each
 * placeholder that occurs with a user value, an installation folder from InstallDirs or a source
 * value. Finally it collapses backslashes and turns paths with ".." segments into full paths. The
 * table's order matters: a checkpoint taken part-way lets the later "<InstallDir>" family be
 * removed instead of filled once an earlier folder placeholder has changed the text.
 */
#include "environment/path_placeholders.h"

#include <cstring>

#include "util/lists.h"
#include "util/numbers.h"

namespace zelkor {
namespace {

// Only the 52 plain ASCII letters count; the folder rule uses this to tell a list delimiter after
// a placeholder from the start of a word.
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Runs of "d", "m", "y", "h", "n" and "s" (two digits; "mmmm" is the month's
// name, "yyyy" the whole year); "/" and ":" are the separators.
Text FormatPattern(const char* pattern, const LocalDateTime& t, char dateSep, char timeSep,
                   const Text& monthName) {
    Text out;
    // Each pass consumes one run of equal characters, so "yyyy" is one field of four and "yy" one
    // of two; a character outside the six field letters is copied alone, with '/' and ':' mapped
    // to the separators.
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
            // A run of four takes the whole year; any other run length takes its last two digits,
            // so 2024 gives "24".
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
        // Each numeric field gets two digits except a run of four, which gets four; with
        // "dd/mmmm/yyyy", 5 March 2024, separator '.' and month name "March", the result is
        // "05.March.2024".
        out += c == 'm' && run == 4 ? monthName : ZeroPad(value, run == 4 ? 4 : 2);
        p += run;
    }
    return out;
}

// Days from 1 January 2000 to the date; within an int for every year the
// clock can tell (up to 30827), so no 64-bit division.
int DaysSince2000(const LocalDateTime& t) {
    const int m = t.month;
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls last in a year.
    const int y = t.year - (m <= 2);
    // Years are grouped into 400-year cycles of 146097 days; subtracting 399 first makes the
    // division round down for years below zero.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Day of the year counted from 1 March: March gives 0, and January (m=1) gives (153*10+2)/5 =
    // 306.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + t.day - 1;
    // The constant puts day 0 on 1 January 2000: that date gives y=1999, era=4, yoe=399, doy=306
    // and 584388+145635+99-3+306 = 730425. Likewise 1 March 2000 gives 730485-730425 = 60, after
    // 31 January days and 29 February days.
    return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 730425;
}

Text RemovePlaceholder(const Text& text, const Text& placeholder) {
    return ReplaceAllIgnoreCase(text, placeholder, Text());
}

bool HasDotSegment(const Text& text) {
    // Only backslash forms count: "a\..\b" and "..\b" match, while "a/../b" or a bare ".." do not.
    return text.find("\\..") != Text::npos || text.find("..\\") != Text::npos;
}

} // namespace

Text FormatDateCode(char code, const LocalDateTime& now, char dateSeparator, char timeSeparator,
                    const Text& monthName) {
    // Indexed by code - '0' for '1' to '7'; entry 0 is never read because '0' is handled earlier.
    // '-' and the blank are copied as they are, while the ':' in code 7 becomes the time
    // separator.
    static const char* const kPatterns[] = {nullptr,      "dd-mm-yy",           "mm-dd-yy",
                                            "yy-mm-dd",   "dd-mm-yyyy",         "mm-dd-yyyy",
                                            "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss"};
    if (code == '#')
        return FormatPattern("dd/mmmm/yyyy", now, dateSeparator, timeSeparator, monthName);
    if (code == '0') {
        // Counts whole days since 1 January 2000 by way of seconds: 1 March 2000 12:00 gives
        // 60*86400 + 43200 = 5227200 seconds, which divides to 60. The 64-bit product keeps large
        // day counts from overflowing an int.
        const int64_t seconds =
            int64_t(DaysSince2000(now)) * 86400 + now.hour * 3600 + now.minute * 60 + now.second;
        // The absolute value is divided, so a time before 2000 also yields a count without a minus
        // sign.
        return IntToText((seconds < 0 ? -seconds : seconds) / 86400);
    }
    if (code < '1' || code > '7') return Text();
    return FormatPattern(kPatterns[code - '0'], now, dateSeparator, timeSeparator, monthName);
}

Text ReplaceFolderPlaceholder(const Text& text, const Text& placeholder, const Text& value,
                              const Text& suffix) {
    // A position of 0 means the placeholder is absent and the text comes back as it is; a found
    // position is 1-based, hence the at - 1 below.
    const int at = PosIgnoreCase(placeholder, text);
    if (at == 0 || placeholder.empty()) return text;
    // Index just past the first occurrence; only that occurrence decides, and its answer is
    // applied to every occurrence.
    const size_t after = size_t(at - 1) + placeholder.size();
    bool dropSuffix = after >= text.size() || text[after] == ' ';
    if (!dropSuffix) {
        const char next = text[after];
        // Otherwise the suffix is also dropped when the text opens and closes with the same
        // character and that character follows the placeholder, as in "|<WinDir>|<TempDir>|"; a
        // letter or '<' in that place never counts as a delimiter.
        dropSuffix = text.front() == text.back() && next == text.front() && next != '<' &&
                     !IsAsciiLetter(next);
    }
    return ReplaceAllIgnoreCase(text, placeholder, dropSuffix ? value : value + suffix);
}

Text ReplaceDatePlaceholder(const Text& text, PlaceholderSource& source) {
    // Positions are 1-based with 0 for not found; a '>' must exist somewhere after the opening,
    // but its place is not used further.
    const int open = PosIgnoreCase("<Date=", text);
    if (open == 0) return text;
    const int close = PosFrom(">", text, open);
    if (close == 0) return text;
    Text result = text;
    const size_t at = size_t(open - 1);
    // Drops the six characters of "<Date=", which leaves the code at index at.
    result.erase(at, 6);
    // If nothing follows "<Date=", or the character there is not a code, the original text is
    // returned unchanged.
    if (at >= result.size()) return text;
    const char code = result[at];
    if (code != '#' && (code < '0' || code > '7')) return text;
    // Removes the code and the one character after it, which for "<Date=3>" is the '>'; for
    // example "Log_<Date=3>.txt" on 5 March 2024 becomes "Log_24-03-05.txt".
    result.erase(at, at + 1 < result.size() ? 2 : 1);
    // The source is asked for the time and the locale values only after a valid code is found.
    const LocalDateTime now = source.Now();
    result.insert(at, FormatDateCode(code, now, source.DateSeparator(), source.TimeSeparator(),
                                     source.MonthName(now.month)));
    return result;
}

Text ExpandDotSegments(const Text& text, PlaceholderSource& source) {
    // Text with no dot segment, empty text included, is returned as it is, so text[0] below is
    // always within range.
    if (!HasDotSegment(text)) return text;
    // A text starting with ',' or '|' is handled as a delimited list, and only its items
    // containing a dot segment are replaced by their full paths.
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

namespace {

// One step of the expansion. The steps run in the order of the list below;
// their placeholders are kept in one string, one after another, without
// their angle brackets, which every one of them has.
struct ExpansionStep {
    // Replace, Folder, Drive and Disk get their text from ValueOfStep; Checkpoint, RemoveIfChanged
    // and RunTimeDirs are handled in ExpandPlaceholders before any value is asked for.
    enum Kind : unsigned char {
        Replace,         // every occurrence becomes the value
        Folder,          // as a folder, with the suffix rule
        Drive,           // the value's first three characters ("C:\\")
        Disk,            // its first two ("C:")
        Checkpoint,      // remember the text
        RemoveIfChanged, // remove, once the text differs from the checkpoint
        RunTimeDirs,     // "<RunTimeDir_1>" to "<RunTimeDir_8>" as empty folders
    };
    Kind kind;
    unsigned char value; // a PathValue or one of the values below
};

// Values besides the PathValue ones.
enum StepValue : unsigned char {
    // Starts at 0x80 so these never meet a PathValue, whose 27 values run from 0 to 26;
    // ValueOfStep tells the two apart by this.
    kInstall = 0x80,
    kCommon,
    kAuxiliary,
    kNothing,
    kZero,
};

using Step = ExpansionStep;

// Placeholder, kind, value.
#define ZELKOR_EXPANSION_STEPS(X, PATH)                                                            \
    /* Plain values, and placeholders that only an installer could fill. */                        \
    X("LoggedUserName", Replace, PATH(LoggedUserName))                                             \
    X("UserName", Replace, PATH(UserName))                                                         \
    X("CompanyName", Replace, PATH(CompanyName))                                                   \
    X("ComputerName", Replace, PATH(ComputerName))                                                 \
    X("CurrentDomainName", Replace, PATH(CurrentDomainName))                                       \
    X("LastExecutableExitCode", Replace, kZero)                                                    \
    X("EnteredUserName", Replace, kNothing)                                                        \
    X("EnteredCompanyName", Replace, kNothing)                                                     \
    X("EnteredStartProgramMenu", Replace, kNothing)                                                \
    X("VendorCompanyName", Replace, kNothing)                                                      \
    X("ProjectName", Replace, kNothing)                                                            \
    X("ProgramDescriptiveName", Replace, kNothing)                                                 \
    X("ProgramVersion", Replace, kNothing)                                                         \
    X("", Checkpoint, 0)                                                                           \
    X("UnInstallExePath", Replace, kNothing)                                                       \
    X("", RunTimeDirs, 0)                                                                          \
    X("Application Folder", Folder, kInstall)                                                      \
    X("Common Folder", Folder, kCommon)                                                            \
    X("Auxiliary Folder", Folder, kAuxiliary)                                                      \
    X("Windows Directory", Folder, PATH(WindowsDir))                                               \
    X("System Directory", Folder, PATH(SystemDir))                                                 \
    X("System16 Directory", Folder, PATH(System16Dir))                                             \
    X("InstallDir", RemoveIfChanged, 0)                                                            \
    X("InstallCommonDir", RemoveIfChanged, 0)                                                      \
    X("InstallAuxDir", RemoveIfChanged, 0)                                                         \
    X("AbsoluteDir", Replace, kNothing)                                                            \
    X("InstallDir", Folder, kInstall)                                                              \
    X("InstallCommonDir", Folder, kCommon)                                                         \
    X("InstallAuxDir", Folder, kAuxiliary)                                                         \
    X("AbsoluteDir", Replace, kNothing)                                                            \
    X("WinDir", Folder, PATH(WindowsDir))                                                          \
    X("WinSysDir", Folder, PATH(SystemDir))                                                        \
    X("WinSys32Dir", Folder, PATH(SystemDir))                                                      \
    X("WinSys16Dir", Folder, PATH(System16Dir))                                                    \
    /* Drives and disks: the first three or two characters of a folder. */                         \
    X("InstallDrive", Drive, kInstall)                                                             \
    X("WinDrive", Drive, PATH(WindowsDir))                                                         \
    X("WinSysDrive", Drive, PATH(SystemDir))                                                       \
    X("OriginDrive", Drive, PATH(OriginDir))                                                       \
    X("InstallDisk", Disk, kInstall)                                                               \
    X("WinDisk", Disk, PATH(WindowsDir))                                                           \
    X("WinSysDisk", Disk, PATH(SystemDir))                                                         \
    X("OriginDisk", Disk, PATH(OriginDir))                                                         \
    X("ProgramFilesDir", Folder, PATH(ProgramFilesDir))                                            \
    X("CommonFilesDir", Folder, PATH(CommonFilesDir))                                              \
    X("StartMenuDir", Folder, PATH(StartMenuDir))                                                  \
    X("FontDir", Folder, PATH(FontDir))                                                            \
    X("SrcDir", Folder, PATH(ProgramDir))                                                          \
    X("OriginDir", Folder, PATH(OriginDir))                                                        \
    X("TempDir", Folder, PATH(TempDir))                                                            \
    X("ServiceDir", Folder, PATH(ProgramDir))                                                      \
    X("UserDir", Folder, PATH(UserDir))                                                            \
    X("UserAppDataDir", Folder, PATH(UserAppDataDir))                                              \
    X("UserLocalAppDataDir", Folder, PATH(UserLocalAppDataDir))                                    \
    X("MyDocumentsDir", Folder, PATH(MyDocumentsDir))                                              \
    X("UserStartMenuDir", Folder, PATH(UserStartMenuDir))                                          \
    X("UserDesktopDir", Folder, PATH(UserDesktopDir))                                              \
    X("DocumentsAndSettingsDir", Folder, PATH(DocumentsAndSettingsDir))                            \
    X("AllUsersDir", Folder, PATH(AllUsersDir))                                                    \
    X("AllUsersAppDataDir", Folder, PATH(AllUsersAppDataDir))                                      \
    X("AllUsersDocumentsDir", Folder, PATH(AllUsersDocumentsDir))                                  \
    X("AllUsersStartMenuDir", Folder, PATH(AllUsersStartMenuDir))                                  \
    X("AllUsersDesktopDir", Folder, PATH(AllUsersDesktopDir))

// Each name gets an explicit "\0", so kStepNames holds the names as consecutive NUL-terminated
// strings in table order; the two empty names of Checkpoint and RunTimeDirs become single NULs.
#define ZELKOR_STEP_NAME(name, kind, value) name "\0"
#define ZELKOR_STEP_ROW(name, kind, value) {Step::kind, value},
#define ZELKOR_PATH_VALUE(value) static_cast<unsigned char>(PathValue::value)

constexpr char kStepNames[] = ZELKOR_EXPANSION_STEPS(ZELKOR_STEP_NAME, ZELKOR_PATH_VALUE);
// Built from the same list as kStepNames, so row i pairs with the i-th name; ExpandPlaceholders
// walks both together, and a row added to the list keeps them aligned.
constexpr Step kExpansionSteps[] = {ZELKOR_EXPANSION_STEPS(ZELKOR_STEP_ROW, ZELKOR_PATH_VALUE)};

#undef ZELKOR_STEP_NAME
#undef ZELKOR_STEP_ROW
#undef ZELKOR_PATH_VALUE
#undef ZELKOR_EXPANSION_STEPS

// The StepValue codes come from the install folders or fixed texts; any other value goes to the
// source as a PathValue.
Text ValueOfStep(unsigned char value, const InstallDirs& dirs, PlaceholderSource& source) {
    switch (value) {
    case kInstall:
        return dirs.install;
    case kCommon:
        return dirs.common;
    case kAuxiliary:
        return dirs.auxiliary;
    case kNothing:
        return Text();
    case kZero:
        return "0";
    default:
        return source.Value(PathValue(value));
    }
}

} // namespace

Text ExpandPlaceholders(const Text& textIn, const Text& suffix, const InstallDirs& dirs,
                        PlaceholderSource& source) {
    // Text without any '<' skips the table entirely and only has its dot segments expanded.
    if (textIn.find('<') == Text::npos) return ExpandDotSegments(textIn, source);
    Text text = textIn;
    // The date is replaced before the checkpoint is taken, so a date alone does not count as a
    // change for RemoveIfChanged or for the backslash collapse.
    if (PosIgnoreCase("<Date=", text)) text = ReplaceDatePlaceholder(text, source);

    Text checkpoint;
    const char* nextName = kStepNames;
    // nextName walks kStepNames in step with the rows, and each name is wrapped in angle brackets;
    // the empty names give "<>", which the kinds that carry them never use.
    for (const Step& step : kExpansionSteps) {
        Text name(1, '<');
        name += nextName;
        name += '>';
        // Skips the name and its NUL to reach the next one; this happens before the switch, so
        // every continue below still advances it.
        nextName += std::strlen(nextName) + 1;
        switch (step.kind) {
        case Step::Checkpoint:
            // Remembers the text as it stands after the user and product values; the later
            // RemoveIfChanged steps and the final collapse compare against it.
            checkpoint = text;
            continue;
        case Step::RunTimeDirs:
            // With an empty value the suffix rule still applies, so an occurrence that is not at
            // the end, before a blank or before a list delimiter is replaced by the suffix alone.
            for (int i = 1; i <= 8; ++i)
                text = ReplaceFolderPlaceholder(text, FillText("<RunTimeDir_%>", IntToText(i)),
                                                Text(), suffix);
            continue;
        case Step::RemoveIfChanged:
            // Once any step since the checkpoint has changed the text, for example by filling
            // "<WinDir>", each "<InstallDir>", "<InstallCommonDir>" and "<InstallAuxDir>" is
            // deleted and the later Folder steps find nothing; if the text is unchanged, they
            // survive and are filled as folders.
            if (text != checkpoint) text = RemovePlaceholder(text, name);
            continue;
        default:
            break;
        }
        // The value is asked only for a placeholder that occurs.
        if (!PosIgnoreCase(name, text)) continue;
        const Text value = ValueOfStep(step.value, dirs, source);
        // Drive and Disk replace every occurrence with a prefix of the value, without the suffix
        // rule that Folder applies.
        if (step.kind == Step::Folder)
            text = ReplaceFolderPlaceholder(text, name, value, suffix);
        else
            text = ReplaceAllIgnoreCase(text, name,
                                        step.kind == Step::Replace
                                            ? value
                                            : value.substr(0, step.kind == Step::Drive ? 3 : 2));
    }

    // Backslashes are collapsed only when a step from the checkpoint on has changed the text;
    // otherwise the text equals the checkpoint and is kept as it is.
    text = text != checkpoint ? CollapseBackslashes(text, false, source.isLeadByte) : checkpoint;
    return ExpandDotSegments(text, source);
}

} // namespace zelkor
