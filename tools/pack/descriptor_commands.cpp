#include "descriptor_commands.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <sys/stat.h>

#include "fail.h"
#include "code_page.h"
#include "dos_time.h"
#include "file_io.h"
#include "options.h"
#include "trust/publication.h"
#include "package_report.h"
#include "util/text_file.h"
#include "update/ini_text.h"
#include "update/update_descriptors.h"

namespace zelkor {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char* const kShutDownMethods[][2] = {
    {"message-box", "Issue a Message Box"},
    {"close", "Using WM_CLOSE"},
    {"quit", "Using WM_QUIT"},
    {"terminate", "Using Terminate Process"},
    {"none", "Don't Shut Down"},
};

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

const char* const kInfoHelp = R"(Usage: zelkor-pack info --out FILE.info [options]

Writes the downloaded update descriptor of a new publication, to be put on
the update server beside the installer (or the inform file).

  --version N               "VersionNew": the new version, 1 to 2147483647
                            (must be above the installed "VersionOriginal")
  --stamp N                 "Stamp": publication stamp, a signed 32-bit
                            number (default: the current time in seconds
                            since 1970); a stamp the agent has not seen makes
                            it offer the publication at once
  --base-url URL            "DownloadURL_UPDATE": HTTP folder, or a local or
                            network folder, holding the installer
  --installer FILE          the installer: "NameOfUpdateFile" becomes its
                            file name and "SizeOfUpdateFile" its size
  --installer-name NAME     the installer's name (with --installer: the name
                            it will have on the server)
  --installer-size BYTES    its size, when --installer is not given
  --valid-versions LIST     "ValidVersions": installed versions this update
                            may replace, as 3,4,7 (no blanks); default: all
  --program-name TEXT       "ProgramName" in the update messages
  --running-process PATH    "RunningProcess": the program to shut down and
                            restart, with placeholders ("<InstallDir>App.exe")
  --shutdown METHOD         "ShutDownMethod": message-box, close, quit,
                            terminate or none (default: wait for the user)
  --confirm-download[=0|1]  "RequestConfirmationBeforeDownload"
  --confirm-install[=0|1]   "RequestConfirmationBeforeInstall"
  --background[=0|1]        "BackgroundUpdate": run the installer hidden
  --restart[=0|1]           "RestartProcess": start the program again
  --inform-finish[=0|1]     "InformFinish": say when the update is done
  --remove-startup-shortcut[=0|1]
  --remove-check-shortcut[=0|1]
                            delete the installed shortcut files afterwards

An inform page instead of an update ("General"/"AutoInform" = 1):
  --inform-file FILE        the inform file (zelkor-pack token-file): its
                            name and size go to "NameOfInformFile" and
                            "SizeOfInformFile"; it is fetched from --base-url
  --inform-name NAME
  --inform-size BYTES       its name and size (without --inform-file)
  --inform-url URL          "DownloadURL_INFORM": the dialog button's address
  --inform-width PX, --inform-height PX
                            dialog size (default 360 each)
  --code-page CP            the code page of the texts (default 1252; 874,
                            1250 to 1258, or utf-8, written with its mark):
                            UTF-8 is converted to it, and a character it
                            cannot hold is refused

Signing (the Linux zelkor-pack; an agent that holds a key takes only a
signed descriptor):
  --sign-key KEY            signs the descriptor with the private key KEY
                            (zelkor-pack keygen): the SHA-256 of --installer
                            or --inform-file, the sequence and the expiry
                            are signed with it
  --sequence N              the publication's sequence, 1 to 10^18 - 1
                            (default: the time in seconds since 1970); it
                            must grow with every publication
  --expires-days D          days until agents refuse it (default 30; a
                            negative D writes one that has expired)
  --sign-key-pass SOURCE    the passphrase of an encrypted KEY: env:VAR,
                            file:PATH (its first line) or pass:TEXT
  --digest-out FILE         instead of --sign-key, for a key this machine
                            never holds (a hardware token, a signing
                            service, an offline machine): writes the
                            descriptor without its signature and FILE, the
                            SHA-256 to sign (RSA PKCS#1 v1.5), as
                            openssl pkeyutl -sign -inkey KEY
                              -pkeyopt digest:sha256 -in FILE -out SIG does
  zelkor-pack info --attach-signature SIG --key KEY.pub --out FILE.info
                            then puts SIG into that descriptor, once it is
                            checked against the public key

Flags alone mean 1. Numbers are decimal, or hexadecimal after 0x. The
stamp comes from SOURCE_DATE_EPOCH when it is set, so that the same inputs
give the same file. --out never replaces an input (--installer,
--inform-file, --sign-key) nor a file holding a private key.
)";

const char* const kOriginalHelp = R"(Usage: zelkor-pack original --out FILE.original [options]

Writes the installed update descriptor that an installer drops beside the
agent (pack it with --add; the agent reads it from its own folder under the
name of --info-file cut before its first "." plus ".original").

  --version N               "VersionOriginal": the installed version, 1 to
                            2147483647
  --stamp N                 "Stamp" of the installed publication (default 0)
  --program-name TEXT       "ProgramName" in the probe question
  --target-dir DIR
  --shared-dir DIR
  --aux-dir DIR             "TargetDir", "SharedDir", "AuxiliaryDir": the
                            folders behind <InstallDir>, <InstallCommonDir>
                            and <InstallAuxDir>
  --startup-link FILE
  --check-link FILE         "StartUpLink", "CheckforNewUpdateLink": shortcut
                            files an update may delete
  --probe-interval SECONDS  "ProbeSecondsInterval": 0 once per agent start
                            (default), -1 never by schedule
  --reask-interval SECONDS  "ReAskSecondsInterval": when an offered update
                            may be offered again (0: never by time)
  --text KEY=TEXT           a text of the agent ("AutoUpdate" section): s2,
                            s3, s4, s5, s11 to s17, s21 to s25, s31 to s35;
                            repeat for more. s2, s11 to s17 and s21 to s24
                            have no built-in wording: those not given are
                            written in English (inspect shows them), and
                            none of them may be empty
  --buttons LIST            "BtnText": |OK|Cancel|Yes|No|Abort|Retry|Ignore|
  --error-title TEXT
  --confirm-title TEXT
  --attention-title TEXT    "Error", "Confirm", "Attention": box titles
  --charset N               "CharSet" (177 and 178 read right to left)
  --font-name NAME          "FontName" (default Tahoma)
  --font-size N             "FontSize" in points (default 8)
  --code-page CP            the code page of the texts (default 1252; 874,
                            1250 to 1258, or utf-8, written with its mark):
                            UTF-8 is converted to it, and a character it
                            cannot hold is refused
)";

bool ParseInt64(const std::string& text, int64_t low, int64_t high, int64_t* value) {
    const bool negative = !text.empty() && text[0] == '-';
    uint64_t magnitude = 0;
    if (!ParseU64(negative ? text.substr(1) : text, &magnitude) || magnitude > (1ull << 63))
        return false;
    const int64_t v = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    if ((!negative && magnitude > uint64_t(INT64_MAX)) || v < low || v > high) return false;
    *value = v;
    return true;
}

// One descriptor key to write, in the order given.
struct Entry {
    std::string section;
    std::string key;
    std::string value;
    std::string option; // that gave it, for messages
};

struct DescriptorOptions {
    std::string outPath;
    unsigned codePage = kDefaultCodePage;
    std::vector<Entry> entries;
    std::string installerFile, installerName, installerSize;
    std::string informFile, informName, informSize;
    bool stampGiven = false;
    bool versionGiven = false;
};

struct Rule {
    const char* name;
    bool flag; // takes an optional =0|=1
    std::function<bool(const std::string&, std::string*)> apply;
};

std::vector<Rule> InfoRules(DescriptorOptions& o) {
    auto put = [&o](const char* section, const char* key) {
        return [&o, section, key](const std::string& v, std::string*) {
            o.entries.push_back({section, key, v});
            return true;
        };
    };
    auto number32 = [&o](const char* section, const char* key, int64_t low) {
        return [&o, section, key, low](const std::string& v, std::string* error) {
            int64_t n = 0;
            if (!ParseInt64(v, low, INT32_MAX, &n))
                return Fail(error,
                            "expects a number from " + std::to_string(low) + " to 2147483647");
            o.entries.push_back({section, key, std::to_string(n)});
            return true;
        };
    };
    auto keep = [](std::string* target) {
        return [target](const std::string& v, std::string* error) {
            if (v.empty()) return Fail(error, "needs a non-empty value");
            *target = v;
            return true;
        };
    };
    return {
        {"--version", false,
         [&o, number32](const std::string& v, std::string* e) {
             o.versionGiven = true;
             return number32("NewSetup", "VersionNew", 1)(v, e);
         }},
        {"--stamp", false,
         [&o, number32](const std::string& v, std::string* e) {
             o.stampGiven = true;
             return number32("NewSetup", "Stamp", INT32_MIN)(v, e);
         }},
        {"--base-url", false, put("NewSetup", "DownloadURL_UPDATE")},
        {"--installer", false, keep(&o.installerFile)},
        {"--installer-name", false, keep(&o.installerName)},
        {"--installer-size", false, keep(&o.installerSize)},
        {"--valid-versions", false,
         [&o](const std::string& v, std::string* error) {
             size_t start = 0;
             for (;;) {
                 const size_t comma = v.find(',', start);
                 int64_t n = 0;
                 if (!ParseInt64(v.substr(start, comma - start), INT32_MIN, INT32_MAX, &n) ||
                     std::to_string(n) != v.substr(start, comma - start))
                     return Fail(error, "expects version numbers separated by commas, without "
                                        "blanks (3,4,7)");
                 if (comma == std::string::npos) break;
                 start = comma + 1;
             }
             o.entries.push_back({"NewSetup", "ValidVersions", v});
             return true;
         }},
        {"--program-name", false, put("NewSetup", "ProgramName")},
        {"--running-process", false, put("NewSetup", "RunningProcess")},
        {"--shutdown", false,
         [&o](const std::string& v, std::string* error) {
             for (const auto& method : kShutDownMethods) {
                 if (v == method[0] || v == method[1]) {
                     o.entries.push_back({"NewSetup", "ShutDownMethod", method[1]});
                     return true;
                 }
             }
             return Fail(error, "expects message-box, close, quit, terminate or none");
         }},
        {"--confirm-download", true, put("NewSetup", "RequestConfirmationBeforeDownload")},
        {"--confirm-install", true, put("NewSetup", "RequestConfirmationBeforeInstall")},
        {"--background", true, put("NewSetup", "BackgroundUpdate")},
        {"--restart", true, put("NewSetup", "RestartProcess")},
        {"--inform-finish", true, put("NewSetup", "InformFinish")},
        {"--remove-startup-shortcut", true, put("NewSetup", "RemoveStartUpShortcut")},
        {"--remove-check-shortcut", true, put("NewSetup", "RemoveCheckForNewUpdateShortcut")},
        {"--inform-file", false, keep(&o.informFile)},
        {"--inform-name", false, keep(&o.informName)},
        {"--inform-size", false, keep(&o.informSize)},
        {"--inform-url", false, put("AutoInform", "DownloadURL_INFORM")},
        {"--inform-width", false, number32("AutoInform", "AutoInformW", 1)},
        {"--inform-height", false, number32("AutoInform", "AutoInformH", 1)},
    };
}

std::vector<Rule> OriginalRules(DescriptorOptions& o) {
    auto put = [&o](const char* section, const char* key) {
        return [&o, section, key](const std::string& v, std::string*) {
            o.entries.push_back({section, key, v});
            return true;
        };
    };
    auto number = [&o](const char* section, const char* key, int64_t low, int64_t high) {
        return [&o, section, key, low, high](const std::string& v, std::string* error) {
            int64_t n = 0;
            if (!ParseInt64(v, low, high, &n))
                return Fail(error, "expects a number from " + std::to_string(low) + " to " +
                                       std::to_string(high));
            o.entries.push_back({section, key, std::to_string(n)});
            return true;
        };
    };
    return {
        {"--version", false,
         [&o, number](const std::string& v, std::string* e) {
             o.versionGiven = true;
             return number("OriginalSetup", "VersionOriginal", 1, INT32_MAX)(v, e);
         }},
        {"--stamp", false, number("OriginalSetup", "Stamp", INT32_MIN, INT32_MAX)},
        {"--program-name", false, put("OriginalSetup", "ProgramName")},
        {"--probe-interval", false,
         number("OriginalSetup", "ProbeSecondsInterval", INT64_MIN, INT64_MAX)},
        {"--reask-interval", false,
         number("OriginalSetup", "ReAskSecondsInterval", INT64_MIN, INT64_MAX)},
        {"--target-dir", false, put("Directories", "TargetDir")},
        {"--shared-dir", false, put("Directories", "SharedDir")},
        {"--aux-dir", false, put("Directories", "AuxiliaryDir")},
        {"--startup-link", false, put("UnInstall", "StartUpLink")},
        {"--check-link", false, put("UnInstall", "CheckforNewUpdateLink")},
        {"--buttons", false,
         [&o](const std::string& v, std::string* error) {
             if (v.size() < 2 || v.front() != v.back())
                 return Fail(error, "expects a delimited list such as |OK|Cancel|...|");
             o.entries.push_back({"MsgBox", "BtnText", v});
             return true;
         }},
        {"--error-title", false, put("MsgBox", "Error")},
        {"--confirm-title", false, put("MsgBox", "Confirm")},
        {"--attention-title", false, put("MsgBox", "Attention")},
        {"--charset", false, number("MsgBox", "CharSet", 0, 255)},
        {"--font-name", false, put("MsgBox", "FontName")},
        {"--font-size", false, number("MsgBox", "FontSize", 1, 1000)},
        {"--text", false,
         [&o](const std::string& v, std::string* error) {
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

bool ParseArgs(const std::vector<std::string>& args, const std::vector<Rule>& rules,
               DescriptorOptions& o, bool* help, std::string* error) {
    // Help wherever it is asked for, whatever else the line holds.
    for (size_t i = 1; i < args.size(); ++i)
        *help = *help || args[i] == "--help" || args[i] == "-h";
    if (*help) return true;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        std::string value;
        if (name == "--out" || name == "--code-page") {
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            }
            if (name == "--code-page") {
                if (!ParseCodePage(value, &o.codePage))
                    return Fail(error, "--code-page expects a single-byte Windows code page: "
                                       "874, or 1250 to 1258");
                continue;
            }
            if (value.empty()) return Fail(error, "--out needs a file name");
            o.outPath = value;
            continue;
        }
        const Rule* rule = nullptr;
        for (const Rule& r : rules)
            if (name == r.name) rule = &r;
        if (!rule) return Fail(error, "unknown option or argument '" + arg + "'");
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
            if (rule->flag && value != "0" && value != "1")
                return Fail(error, name + " takes =0 or =1");
        } else if (rule->flag) {
            value = "1";
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return Fail(error, name + " needs a value");
        }
        std::string why;
        const size_t before = o.entries.size();
        if (!rule->apply(value, &why)) return Fail(error, name + ": " + why);
        for (size_t e = before; e < o.entries.size(); ++e)
            o.entries[e].option = name;
    }
    return true;
}

// Every text into the code page the agent reads it in.
bool ConvertEntries(DescriptorOptions& o, std::string* error) {
    for (Entry& e : o.entries) {
        std::string why;
        if (!ConvertSystemText(e.value, o.codePage, &e.value, &why))
            return Fail(error, e.option + ": " + why +
                                   " (leave the character out, or choose --code-page utf-8, which "
                                   "holds every script)");
    }
    return true;
}

// The texts a user must see: given ones may not be empty, missing ones are
// written in English.
bool FillAgentTexts(DescriptorOptions& o, std::string* error) {
    for (const auto& text : kAgentTextDefaults) {
        bool given = false;
        for (const Entry& e : o.entries) {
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
        if (uint64_t(st.st_size) > uint64_t(INT32_MAX))
            return Fail(error, std::string(option) + ": " + file +
                                   " is larger than 2 GiB - 1, which the descriptor cannot hold");
        *fileFailed = false;
        const size_t cut = file.find_last_of("/\\");
        *outName = name.empty() ? (cut == std::string::npos ? file : file.substr(cut + 1)) : name;
        *outSize = std::to_string(st.st_size);
        return true;
    }
    int64_t n = 0;
    if (name.empty() || !ParseInt64(size, 0, INT32_MAX, &n))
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
    if (inform == update)
        return Fail(error, "info needs an installer (--installer) or an inform page "
                           "(--inform-file), one of them");
    bool baseGiven = false;
    for (const Entry& e : o.entries)
        baseGiven |= e.key == "DownloadURL_UPDATE" && !e.value.empty();
    if (!baseGiven) return Fail(error, "info needs --base-url");
    std::string name;
    std::string size;
    if (update) {
        if (!PublishedFile(o.installerFile, o.installerName, o.installerSize, "installer",
                           "--installer", &name, &size, fileFailed, error))
            return false;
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
        if (!SourceDateEpoch(&now)) now = int64_t(std::time(nullptr));
        o.entries.push_back({"NewSetup", "Stamp", std::to_string(now % INT32_MAX), "--stamp"});
    }
    return true;
}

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

bool IsDescriptorCommand(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "info" || args[0] == "original");
}

int MakeDescriptor(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
                   MadeDescriptor* made) {
    const bool info = args[0] == "info";
    DescriptorOptions o;
    bool help = false;
    std::string error;
    auto fail = [&](int status) {
        std::fprintf(err, "zelkor-pack %s: error: %s\n", args[0].c_str(), error.c_str());
        return status;
    };
    const std::vector<Rule> rules = info ? InfoRules(o) : OriginalRules(o);
    if (!ParseArgs(args, rules, o, &help, &error)) return fail(kExitUsage);
    if (help) {
        std::fputs(info ? kInfoHelp : kOriginalHelp, out);
        return 0;
    }
    if (o.outPath.empty()) error = args[0] + " needs --out FILE";
    if (error.empty() && !info && !o.versionGiven) error = "original needs --version";
    bool fileFailed = false;
    if (!error.empty() || (info && !BuildInfo(o, &fileFailed, &error)) ||
        (!info && !FillAgentTexts(o, &error)) || !ConvertEntries(o, &error))
        return fail(fileFailed ? kExitFailure : kExitUsage);
    IniText file;
    for (const Entry& e : o.entries) {
        if (!file.Write(e.section, e.key, e.value)) {
            error = e.option + ": " + e.section + "/" + e.key + " cannot hold a line break";
            return fail(kExitUsage);
        }
    }
    made->outPath = o.outPath;
    // The mark makes the agent read the texts as UTF-8 on any system.
    made->content = o.codePage == kUtf8CodePage ? kUtf8Mark + file.Content() : file.Content();
    made->inputs = {{"--installer", o.installerFile}, {"--inform-file", o.informFile}};
    return kDescriptorMade;
}

int RunDescriptorCommand(const std::vector<std::string>& args, const OutputStyle& style,
                         std::FILE* out, std::FILE* err) {
    MadeDescriptor made;
    const int status = MakeDescriptor(args, out, err, &made);
    if (status != kDescriptorMade) return status;
    std::string error;
    if (!MayWriteOutput("--out", made.outPath, made.inputs, &error) ||
        !WriteFileReplacing(made.outPath, made.content, &error)) {
        std::fprintf(err, "zelkor-pack %s: error: %s\n", args[0].c_str(), error.c_str());
        return kExitFailure;
    }
    if (!style.quiet)
        std::fprintf(out, "wrote %s (%llu bytes)\n", made.outPath.c_str(),
                     static_cast<unsigned long long>(made.content.size()));
    return 0;
}

bool IsDescriptorFileName(const std::string& path) {
    auto endsWith = [&path](const std::string& suffix) {
        if (path.size() < suffix.size()) return false;
        return SameTextIgnoreCase(path.substr(path.size() - suffix.size()), suffix);
    };
    return endsWith(".info") || endsWith(".original");
}

std::string DescriptorReport(const std::string& path, const std::string& content) {
    IniText file(content);
    std::string out = "File: " + QuoteText(path) + "\n";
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
    if (!ParseSignedDescriptor(content, &publication)) {
        out += "Signature: none (an unsigned descriptor: an agent that holds a key refuses "
               "it)\n";
        return out;
    }
    out += "Signature: present, " + std::to_string(publication.signature.size() * 8) +
           " bits (zelkor-pack verify checks it against the key)\n";
    Line(out, "Publication", "SHA256", BytesToHex(publication.sha256));
    Line(out, "Publication", "Sequence", Number(publication.sequence));
    Line(out, "Publication", "Expires",
         Number(publication.expires) + " (" + UtcText(publication.expires) + ")");
    return out;
}

} // namespace zelkor
