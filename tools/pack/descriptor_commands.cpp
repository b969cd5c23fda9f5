/*
 * Turns the options of the info and original commands into a list of section/key/value entries,
 * then into INI text, and reports on existing descriptor files. ParseDescriptorCommand picks a
 * rule table per command and wraps each rule so that the entries it appends record the option name
 * for later messages. MakeDescriptor works on a copy of the options. It adds computed entries (the
 * published file's name and size, the stamp, English agent texts), converts every value to the
 * chosen code page and writes the entries through IniText. RunDescriptorCommand hands signing
 * requests to the signing commands, otherwise makes the descriptor and writes it.
 */
#include "descriptor_commands.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <sys/stat.h>

#include "exit_status.h"
#include "fail.h"
#include "code_page.h"
#include "dos_time.h"
#include "file_io.h"
#include "options.h"
#include "signing_commands.h"
#include "package/file_info.h"
#include "trust/publication.h"
#include "package_report.h"
#include "util/text_file.h"
#include "update/ini_text.h"
#include "update/update_descriptors.h"

namespace zelkor {
namespace {

// Each pair is the option value and the text written to the file; either form is accepted as
// input, but the second is always the one written.
const char* const kShutDownMethods[][2] = {
    {"message-box", "Issue a Message Box"},
    {"close", "Using WM_CLOSE"},
    {"quit", "Using WM_QUIT"},
    {"terminate", "Using Terminate Process"},
    {"none", "Don't Shut Down"},
};

// Keys accepted by --text, and the order in which the report lists those present in an installed
// descriptor.
const char* const kTextKeys[] = {"s2",  "s3",  "s4",  "s5",  "s11", "s12", "s13",
                                 "s14", "s15", "s16", "s17", "s21", "s22", "s23",
                                 "s24", "s25", "s31", "s32", "s33", "s34", "s35"};

// The agent's texts that have no built-in wording: an installed descriptor
// without them shows empty questions and notices.
const char* const kAgentTextDefaults[][2] = {
    {"s2", "No Internet connection was found.<P>Please connect to the Internet and try again."},
    {"s11", "A new version of <B>PROG_NAME</B> is available."},
    {"s12", "<P><P>Download and install it now?"},
    {"s13", "<P><P>Download it now?"},
    {"s14", "The new version of <B>PROG_NAME</B> has been downloaded.<P><P>Install it now?"},
    {"s15", "Please close <B>PROG_NAME</B> so that it can be updated, then click OK."},
    {"s16", "<B>PROG_NAME</B> has been updated."},
    {"s17", "<P><P>Start it again now?"},
    {"s21", "There is no new version to install."},
    {"s22", "<B>PROG_NAME</B> can look for a new version.<P>"},
    {"s23", "Please make sure that you are connected to the Internet.<P>"},
    {"s24", "<P>Look for a new version now?"},
};

// A flag of the descriptor: alone 1, or =0 or =1.
OptionApply ZeroOrOne(OptionApply apply) {
    // Combined with Arity::Optional and the default "1", a bare flag writes 1, while any value
    // other than exactly 0 or 1 is rejected before the entry is added.
    return [apply](const std::string& value, std::string* why) {
        if (value != "0" && value != "1") return Fail(why, "takes =0 or =1");
        return apply(value, why);
    };
}

// Every rule either appends entries to o.entries or stores a value that BuildInfo resolves later;
// the lambdas capture o by reference, so the table must not outlive o.
OptionTable InfoRules(DescriptorOptions& o) {
    auto put = [&o](const char* section, const char* key) {
        return [&o, section, key](const std::string& v, std::string*) {
            o.entries.push_back({section, key, v});
            return true;
        };
    };
    // Writes the number as std::to_string formats it, not the text the user gave, with the range
    // fixed at low to INT32_MAX.
    auto number32 = [&o](const char* section, const char* key, int64_t low) {
        return [&o, section, key, low](const std::string& v, std::string* error) {
            int64_t n = 0;
            if (!ParseI64(v, low, INT32_MAX, &n))
                return Fail(error,
                            "expects a number from " + std::to_string(low) + " to 2147483647");
            o.entries.push_back({section, key, std::to_string(n)});
            return true;
        };
    };
    // Rejects an empty value; a repeated option overwrites the earlier value.
    auto keep = [](std::string* target) {
        return [target](const std::string& v, std::string* error) {
            if (v.empty()) return Fail(error, "needs a non-empty value");
            *target = v;
            return true;
        };
    };
    return {
        {"--version", Arity::Value, nullptr,
         [&o, number32](const std::string& v, std::string* e) {
             o.versionGiven = true;
             // VersionNew must be at least 1; versionGiven lets BuildInfo require the option.
             return number32("NewSetup", "VersionNew", 1)(v, e);
         }},
        {"--stamp", Arity::Value, nullptr,
         [&o, number32](const std::string& v, std::string* e) {
             o.stampGiven = true;
             // Unlike the version, a given stamp may be negative; stampGiven stops BuildInfo from
             // writing its own.
             return number32("NewSetup", "Stamp", INT32_MIN)(v, e);
         }},
        {"--base-url", Arity::Value, nullptr, put("NewSetup", "DownloadURL_UPDATE")},
        {"--installer", Arity::Value, nullptr, keep(&o.installerFile)},
        {"--installer-name", Arity::Value, nullptr, keep(&o.installerName)},
        {"--installer-size", Arity::Value, nullptr, keep(&o.installerSize)},
        {"--valid-versions", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             // Splits at each comma, the last piece running to the end; each piece must parse and
             // equal its own std::to_string form, so "3, 4" fails on " 4" and "3,,4" fails on the
             // empty piece.
             size_t start = 0;
             for (;;) {
                 const size_t comma = v.find(',', start);
                 int64_t n = 0;
                 if (!ParseI64(v.substr(start, comma - start), INT32_MIN, INT32_MAX, &n) ||
                     std::to_string(n) != v.substr(start, comma - start))
                     return Fail(error, "expects version numbers separated by commas, without "
                                        "blanks (3,4,7)");
                 // The last piece has been checked.
                 if (comma == std::string::npos) break;
                 start = comma + 1;
             }
             // Written as given, since every piece already matched its canonical form.
             o.entries.push_back({"NewSetup", "ValidVersions", v});
             return true;
         }},
        {"--program-name", Arity::Value, nullptr, put("NewSetup", "ProgramName")},
        {"--running-process", Arity::Value, nullptr, put("NewSetup", "RunningProcess")},
        {"--shutdown", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             for (const auto& method : kShutDownMethods) {
                 // Matches either the short name or the full text, so --shutdown close and
                 // --shutdown "Using WM_CLOSE" write the same value.
                 if (v == method[0] || v == method[1]) {
                     o.entries.push_back({"NewSetup", "ShutDownMethod", method[1]});
                     return true;
                 }
             }
             return Fail(error, "expects message-box, close, quit, terminate or none");
         }},
        {"--confirm-download", Arity::Optional, "1",
         ZeroOrOne(put("NewSetup", "RequestConfirmationBeforeDownload"))},
        {"--confirm-install", Arity::Optional, "1",
         ZeroOrOne(put("NewSetup", "RequestConfirmationBeforeInstall"))},
        {"--background", Arity::Optional, "1", ZeroOrOne(put("NewSetup", "BackgroundUpdate"))},
        {"--restart", Arity::Optional, "1", ZeroOrOne(put("NewSetup", "RestartProcess"))},
        {"--inform-finish", Arity::Optional, "1", ZeroOrOne(put("NewSetup", "InformFinish"))},
        {"--remove-startup-shortcut", Arity::Optional, "1",
         ZeroOrOne(put("NewSetup", "RemoveStartUpShortcut"))},
        {"--remove-check-shortcut", Arity::Optional, "1",
         ZeroOrOne(put("NewSetup", "RemoveCheckForNewUpdateShortcut"))},
        {"--inform-file", Arity::Value, nullptr, keep(&o.informFile)},
        {"--inform-name", Arity::Value, nullptr, keep(&o.informName)},
        {"--inform-size", Arity::Value, nullptr, keep(&o.informSize)},
        {"--inform-url", Arity::Value, nullptr, put("AutoInform", "DownloadURL_INFORM")},
        {"--inform-width", Arity::Value, nullptr, number32("AutoInform", "AutoInformW", 1)},
        {"--inform-height", Arity::Value, nullptr, number32("AutoInform", "AutoInformH", 1)},
    };
}

// Rules of the installed descriptor: the two intervals take any 64-bit number, the charset 0 to
// 255 and the font size 1 to 1000.
OptionTable OriginalRules(DescriptorOptions& o) {
    auto put = [&o](const char* section, const char* key) {
        return [&o, section, key](const std::string& v, std::string*) {
            o.entries.push_back({section, key, v});
            return true;
        };
    };
    auto number = [&o](const char* section, const char* key, int64_t low, int64_t high) {
        return [&o, section, key, low, high](const std::string& v, std::string* error) {
            int64_t n = 0;
            if (!ParseI64(v, low, high, &n))
                return Fail(error, "expects a number from " + std::to_string(low) + " to " +
                                       std::to_string(high));
            o.entries.push_back({section, key, std::to_string(n)});
            return true;
        };
    };
    return {
        {"--version", Arity::Value, nullptr,
         [&o, number](const std::string& v, std::string* e) {
             o.versionGiven = true;
             return number("OriginalSetup", "VersionOriginal", 1, INT32_MAX)(v, e);
         }},
        {"--stamp", Arity::Value, nullptr, number("OriginalSetup", "Stamp", INT32_MIN, INT32_MAX)},
        {"--program-name", Arity::Value, nullptr, put("OriginalSetup", "ProgramName")},
        {"--probe-interval", Arity::Value, nullptr,
         number("OriginalSetup", "ProbeSecondsInterval", INT64_MIN, INT64_MAX)},
        {"--reask-interval", Arity::Value, nullptr,
         number("OriginalSetup", "ReAskSecondsInterval", INT64_MIN, INT64_MAX)},
        {"--target-dir", Arity::Value, nullptr, put("Directories", "TargetDir")},
        {"--shared-dir", Arity::Value, nullptr, put("Directories", "SharedDir")},
        {"--aux-dir", Arity::Value, nullptr, put("Directories", "AuxiliaryDir")},
        {"--startup-link", Arity::Value, nullptr, put("UnInstall", "StartUpLink")},
        {"--check-link", Arity::Value, nullptr, put("UnInstall", "CheckforNewUpdateLink")},
        {"--buttons", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             // Only the ends are checked: at least two characters, the first equal to the last, so
             // "|OK|Cancel|" passes and "OK|Cancel" fails.
             if (v.size() < 2 || v.front() != v.back())
                 return Fail(error, "expects a delimited list such as |OK|Cancel|...|");
             o.entries.push_back({"MsgBox", "BtnText", v});
             return true;
         }},
        {"--error-title", Arity::Value, nullptr, put("MsgBox", "Error")},
        {"--confirm-title", Arity::Value, nullptr, put("MsgBox", "Confirm")},
        {"--attention-title", Arity::Value, nullptr, put("MsgBox", "Attention")},
        {"--charset", Arity::Value, nullptr, number("MsgBox", "CharSet", 0, 255)},
        {"--font-name", Arity::Value, nullptr, put("MsgBox", "FontName")},
        {"--font-size", Arity::Value, nullptr, number("MsgBox", "FontSize", 1, 1000)},
        {"--text", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             // Splits at the first '=', so "s11=A=B" sets s11 to "A=B"; a value without '=' or
             // with an unknown key fails, while an empty text is left to FillAgentTexts.
             const size_t equals = v.find('=');
             const std::string key = v.substr(0, equals);
             for (const char* known : kTextKeys) {
                 if (equals != std::string::npos && key == known) {
                     o.entries.push_back({"AutoUpdate", key, v.substr(equals + 1)});
                     return true;
                 }
             }
             return Fail(error, "expects KEY=TEXT with KEY one of s2, s3, s4, s5, s11 to s17, "
                                "s21 to s25, s31 to s35");
         }},
    };
}

// Every text into the code page the agent reads it in.
bool ConvertEntries(DescriptorOptions& o, std::string* error) {
    // Converted in place, each value with its own option name for messages; stops at the first
    // failure and leaves later entries unconverted.
    for (DescriptorEntry& e : o.entries)
        if (!ConvertOptionText(e.option, &e.value, o.codePage, error)) return false;
    return true;
}

// The texts a user must see: given ones may not be empty, missing ones are
// written in English.
bool FillAgentTexts(DescriptorOptions& o, std::string* error) {
    // Only the keys with a default are checked; every entry for such a key must be non-empty, and
    // a key with no entry gets its English text tagged as --text.
    for (const auto& text : kAgentTextDefaults) {
        bool given = false;
        for (const DescriptorEntry& e : o.entries) {
            if (e.section != "AutoUpdate" || e.key != text[0]) continue;
            if (e.value.empty())
                return Fail(error, "--text " + e.key +
                                       "= leaves a text of the agent empty, which shows as a "
                                       "blank box; give the text, or leave the option out for "
                                       "the English one");
            given = true;
        }
        if (!given) o.entries.push_back({"AutoUpdate", text[0], text[1], "--text"});
    }
    return true;
}

// The name and size of a published file, from the file or as given. A
// file that cannot be read is a failure of the run, not of the usage.
bool PublishedFile(const std::string& file, const std::string& name, const std::string& size,
                   const char* what, const char* option, std::string* outName, std::string* outSize,
                   bool* fileFailed, std::string* error) {
    // A file given: its size must not also be given, and its name and size come from the file
    // itself.
    if (!file.empty()) {
        if (!size.empty())
            return Fail(error, std::string("give the ") + what + " file or its size, not both");
        struct stat st;
        *fileFailed = true;
        if (stat(file.c_str(), &st) != 0)
            return Fail(error, std::string(option) + ": cannot read " + file + ": " +
                                   std::strerror(errno));
        if (!S_ISREG(st.st_mode))
            return Fail(error, std::string(option) + ": " + file + " is not a file");
        // The descriptor holds sizes up to INT32_MAX, 2147483647 bytes.
        if (uint64_t(st.st_size) > uint64_t(INT32_MAX))
            return Fail(error, std::string(option) + ": " + file +
                                   " is larger than 2 GiB - 1, which the descriptor cannot hold");
        // The agent runs what it downloads as an installer: anything else
        // would fail on every installed machine, after the download.
        if (std::string(option) == "--installer" && !TGFileInfo(file).HasPackage())
            return Fail(error, "--installer: " + file +
                                   " is no installer: it holds no package (give the installer "
                                   "built with zelkor-pack build that the agents download)");
        *fileFailed = false;
        // Without a given name the last path component is used, after either slash:
        // "out\setup.exe" gives "setup.exe".
        const size_t cut = file.find_last_of("/\\");
        *outName = name.empty() ? (cut == std::string::npos ? file : file.substr(cut + 1)) : name;
        *outSize = std::to_string(st.st_size);
        return true;
    }
    // Without a file, both a name and a size from 0 to INT32_MAX are required.
    int64_t n = 0;
    if (name.empty() || !ParseI64(size, 0, INT32_MAX, &n))
        return Fail(error, std::string("needs the ") + what + " file, or its name and size");
    *outName = name;
    *outSize = std::to_string(n);
    return true;
}

bool BuildInfo(DescriptorOptions& o, bool* fileFailed, std::string* error) {
    if (!o.versionGiven) return Fail(error, "info needs --version");
    const bool inform = !o.informFile.empty() || !o.informName.empty() || !o.informSize.empty();
    const bool update =
        !o.installerFile.empty() || !o.installerName.empty() || !o.installerSize.empty();
    // Equal flags mean neither or both were given; exactly one kind of publication is allowed.
    if (inform == update)
        return Fail(error, "info needs an installer (--installer) or an inform page "
                           "(--inform-file), one of them");
    bool baseGiven = false;
    // Any non-empty DownloadURL_UPDATE entry counts, so an earlier empty --base-url does not hide
    // a later one.
    for (const DescriptorEntry& e : o.entries)
        baseGiven |= e.key == "DownloadURL_UPDATE" && !e.value.empty();
    if (!baseGiven) return Fail(error, "info needs --base-url");
    std::string name;
    std::string size;
    if (update) {
        if (!PublishedFile(o.installerFile, o.installerName, o.installerSize, "installer",
                           "--installer", &name, &size, fileFailed, error))
            return false;
        // Tagged with the option names so that a later conversion or line-break failure names an
        // option the user knows.
        o.entries.push_back({"NewSetup", "NameOfUpdateFile", name, "--installer-name"});
        o.entries.push_back({"NewSetup", "SizeOfUpdateFile", size, "--installer-size"});
    } else {
        if (!PublishedFile(o.informFile, o.informName, o.informSize, "inform file", "--inform-file",
                           &name, &size, fileFailed, error))
            return false;
        o.entries.push_back({"General", "AutoInform", "1", "--inform-file"});
        o.entries.push_back({"AutoInform", "NameOfInformFile", name, "--inform-name"});
        o.entries.push_back({"AutoInform", "SizeOfInformFile", size, "--inform-size"});
    }
    if (!o.stampGiven) {
        // The moment of the publication: SOURCE_DATE_EPOCH makes it repeatable.
        int64_t now = 0;
        // A SOURCE_DATE_EPOCH value takes precedence over the clock.
        if (!SourceDateEpoch(&now)) now = int64_t(std::time(nullptr));
        // Reduced modulo INT32_MAX to stay within the 32-bit stamp: 2147483650 becomes 3.
        o.entries.push_back({"NewSetup", "Stamp", std::to_string(now % INT32_MAX), "--stamp"});
    }
    return true;
}

// Report lines read "Section/Key: value".
void Line(std::string& out, const char* section, const char* key, const std::string& value) {
    out += std::string(section) + "/" + key + ": " + value + "\n";
}
std::string Flag(bool value) {
    return value ? "yes" : "no";
}
std::string Number(int64_t value) {
    return std::to_string(value);
}

} // namespace

bool ParseDescriptorCommand(const std::vector<std::string>& args, PackCommandLine* out,
                            std::string* error) {
    const bool info = out->command == PackCommand::Info;
    DescriptorOptions& o = out->descriptor;
    // Info and original share one DescriptorOptions; only the chosen table writes to it.
    OptionTable table = info ? InfoRules(o) : OriginalRules(o);
    // Each key written remembers the option that gave it, for messages.
    for (OptionRule& rule : table) {
        // Copies of the old function and name are captured because rule.apply is replaced by the
        // wrapper that calls it.
        const OptionApply apply = rule.apply;
        const std::string name = rule.name;
        rule.apply = [apply, name, &o](const std::string& value, std::string* why) {
            // Entries appended by this call, possibly several, get the option's name.
            const size_t before = o.entries.size();
            if (!apply(value, why)) return false;
            for (size_t e = before; e < o.entries.size(); ++e)
                o.entries[e].option = name;
            return true;
        };
    }
    // Added after the wrapping loop, so these rules are not wrapped.
    table.push_back({"--out", Arity::Value, nullptr, StoreNonEmpty(&o.outPath)});
    table.push_back(CodePageOption(&o.codePage));
    if (info) AddPublicationOptions(&table, &out->publication);
    ParsedArguments parsed;
    if (!ParseOptions(args, 1, table, Operands::None, &parsed, error)) return false;
    // A help request ends parsing as a success, before the publication checks.
    if (AsksForHelp(parsed, out)) return true;
    // Only info carries publication options to check.
    return !info || CheckPublicationOptions(parsed, out->publication, error);
}

int MakeDescriptor(const DescriptorOptions& options, bool info, MadeDescriptor* made,
                   std::string* error) {
    // A copy, so the defaults and computed entries added below never reach the caller's options.
    DescriptorOptions o = options;
    const char* command = info ? "info" : "original";
    if (o.outPath.empty())
        return Fail(error, std::string(command) + " needs --out FILE"), kExitUsage;
    if (!info && !o.versionGiven) return Fail(error, "original needs --version"), kExitUsage;
    bool fileFailed = false;
    // Entries are added before conversion so that defaults and computed names are converted too;
    // fileFailed is true only after a failure on a published file.
    if ((info && !BuildInfo(o, &fileFailed, error)) || (!info && !FillAgentTexts(o, error)) ||
        !ConvertEntries(o, error))
        return fileFailed ? kExitFailure : kExitUsage;
    IniText file;
    // IniText refuses a line break in a value, for example "--program-name: NewSetup/ProgramName
    // cannot hold a line break".
    for (const DescriptorEntry& e : o.entries)
        if (!file.Write(e.section, e.key, e.value))
            return Fail(error,
                        e.option + ": " + e.section + "/" + e.key + " cannot hold a line break"),
                   kExitUsage;
    made->outPath = o.outPath;
    // The mark makes the agent read the texts as UTF-8 on any system.
    made->content = o.codePage == kUtf8CodePage ? kUtf8Mark + file.Content() : file.Content();
    // Pairs of option name and path, empty for the unused one, passed to MayWriteOutput along with
    // the output path.
    made->inputs = {{"--installer", o.installerFile}, {"--inform-file", o.informFile}};
    return kDescriptorMade;
}

int RunDescriptorCommand(const PackCommandLine& line, Console& console) {
    const bool info = line.command == PackCommand::Info;
    // Attaching a signature, signing with a key and writing a digest go to the signing commands
    // instead.
    if (info && !line.publication.attachSignature.empty()) return RunAttachSignature(line, console);
    if (info && (!line.publication.keyFile.empty() || !line.publication.digestOut.empty()))
        return RunSignedInfo(line, console);
    MadeDescriptor made;
    std::string error;
    const int status = MakeDescriptor(line.descriptor, info, &made, &error);
    // MakeDescriptor returns either kDescriptorMade or the exit status to fail with.
    if (status != kDescriptorMade) return console.Fail(error, status);
    if (!MayWriteOutput("--out", made.outPath, made.inputs, &error) ||
        !WriteFileReplacing(made.outPath, made.content, &error))
        return console.Fail(error, kExitFailure);
    console.Say("wrote " + made.outPath + " (" + std::to_string(made.content.size()) + " bytes)");
    return kExitDone;
}

bool IsDescriptorFileName(const std::string& path) {
    // Compares the suffix ignoring case, so "NEW.INFO" counts.
    auto endsWith = [&path](const std::string& suffix) {
        if (path.size() < suffix.size()) return false;
        return SameTextIgnoreCase(path.substr(path.size() - suffix.size()), suffix);
    };
    return endsWith(".info") || endsWith(".original");
}

std::string DescriptorReport(const std::string& path, const std::string& content) {
    IniText file(content);
    std::string out = "File: " + QuoteText(path) + "\n";
    // Nine is the length of ".original"; any other name is reported as a downloaded .info
    // descriptor.
    const bool original =
        path.size() >= 9 && SameTextIgnoreCase(path.substr(path.size() - 9), ".original");
    if (original) {
        const InstalledDescriptor d(file);
        out += "Descriptor: installed (.original)\n";
        Line(out, "OriginalSetup", "ProbeSecondsInterval", Number(d.ProbeSecondsInterval()));
        Line(out, "OriginalSetup", "ProbeSecondsLast", Number(d.ProbeSecondsLast()));
        Line(out, "OriginalSetup", "ReAskSecondsInterval", Number(d.ReAskSecondsInterval()));
        Line(out, "OriginalSetup", "ReAskSecondsLast", Number(d.ReAskSecondsLast()));
        Line(out, "OriginalSetup", "VersionOriginal", Number(d.VersionOriginal()));
        Line(out, "OriginalSetup", "Stamp", Number(d.Stamp()));
        Line(out, "OriginalSetup", "ProgramName", QuoteText(d.ProgramName()));
        Line(out, "Directories", "TargetDir", QuoteText(d.TargetDir()));
        Line(out, "Directories", "SharedDir", QuoteText(d.SharedDir()));
        Line(out, "Directories", "AuxiliaryDir", QuoteText(d.AuxiliaryDir()));
        Line(out, "UnInstall", "StartUpLink", QuoteText(d.StartUpLink()));
        Line(out, "UnInstall", "CheckforNewUpdateLink", QuoteText(d.CheckforNewUpdateLink()));
        Line(out, "MsgBox", "BtnText", QuoteText(d.BtnText()));
        Line(out, "MsgBox", "Error", QuoteText(d.Error()));
        Line(out, "MsgBox", "Confirm", QuoteText(d.Confirm()));
        Line(out, "MsgBox", "Attention", QuoteText(d.Attention()));
        Line(out, "MsgBox", "CharSet", Number(d.CharSet()));
        Line(out, "MsgBox", "FontName", QuoteText(d.FontName()));
        Line(out, "MsgBox", "FontSize", Number(d.FontSize()));
        for (const char* key : kTextKeys) {
            // "\x01" as the default tells an absent key from an empty text, and only present keys
            // are listed.
            const std::string text = d.GetAUText(key, "\x01");
            if (text != "\x01") Line(out, "AutoUpdate", key, QuoteText(text));
        }
        return out;
    }
    TransientOverrides none;
    const DownloadedDescriptor d(file, none);
    out += std::string("Descriptor: downloaded (.info), ") +
           (d.AutoInform() ? "an inform page\n" : "an update\n");
    Line(out, "NewSetup", "DownloadURL_UPDATE", QuoteText(d.DownloadURL_UPDATE()));
    Line(out, "NewSetup", "NameOfUpdateFile", QuoteText(d.NameOfUpdateFile()));
    Line(out, "NewSetup", "SizeOfUpdateFile", Number(d.SizeOfUpdateFile()));
    Line(out, "NewSetup", "RequestConfirmationBeforeDownload",
         Flag(d.RequestConfirmationBeforeDownload()));
    Line(out, "NewSetup", "RequestConfirmationBeforeInstall",
         Flag(d.RequestConfirmationBeforeInstall()));
    Line(out, "NewSetup", "BackgroundUpdate", Flag(d.BackgroundUpdate()));
    Line(out, "NewSetup", "ShutDownMethod", QuoteText(d.ShutDownMethod()));
    Line(out, "NewSetup", "RestartProcess", Flag(d.RestartProcess()));
    Line(out, "NewSetup", "InformFinish", Flag(d.InformFinish()));
    Line(out, "NewSetup", "RunningProcess", QuoteText(d.RunningProcess()));
    Line(out, "NewSetup", "ProgramName", QuoteText(d.ProgramName()));
    Line(out, "NewSetup", "VersionNew", Number(d.VersionNew()));
    Line(out, "NewSetup", "Stamp", Number(d.Stamp()));
    Line(out, "NewSetup", "ValidVersions", QuoteText(d.ValidVersions()));
    Line(out, "NewSetup", "RemoveStartUpShortcut", Flag(d.RemoveStartUpShortcut()));
    Line(out, "NewSetup", "RemoveCheckForNewUpdateShortcut",
         Flag(d.RemoveCheckForNewUpdateShortcut()));
    Line(out, "General", "AutoInform", Flag(d.AutoInform()));
    Line(out, "AutoInform", "DownloadURL_INFORM", QuoteText(d.DownloadURL_INFORM()));
    Line(out, "AutoInform", "NameOfInformFile", QuoteText(d.NameOfInformFile()));
    Line(out, "AutoInform", "SizeOfInformFile", Number(d.SizeOfInformFile()));
    Line(out, "AutoInform", "AutoInformW", Number(d.AutoInformW()));
    Line(out, "AutoInform", "AutoInformH", Number(d.AutoInformH()));
    // The publication block of a signed descriptor; the signature itself is
    // checked by verify, against a key.
    SignedDescriptor publication;
    // Without a publication block the report ends here.
    if (!ParseSignedDescriptor(content, &publication)) {
        out += "Signature: none (an unsigned descriptor: an agent that holds a key refuses "
               "it)\n";
        return out;
    }
    // Signature bytes times eight: a 256-byte signature shows as 2048 bits.
    out += "Signature: present, " + std::to_string(publication.signature.size() * 8) +
           " bits (zelkor-pack verify checks it against the key)\n";
    Line(out, "Publication", "SHA256", BytesToHex(publication.sha256));
    Line(out, "Publication", "Sequence", Number(publication.sequence));
    Line(out, "Publication", "Expires",
         Number(publication.expires) + " (" + UtcText(publication.expires) + ")");
    return out;
}

} // namespace zelkor
