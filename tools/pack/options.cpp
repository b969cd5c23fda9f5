#include "options.h"

#include <functional>

#include "fail.h"
#include "token_writer.h"

#ifndef ZELKOR_PACK_VERSION
#define ZELKOR_PACK_VERSION "unknown"
#endif

namespace zelkor {
namespace {

constexpr uint64_t kMaxAppendBytes = 1ull << 30;

// How an option takes its value: always (next argument or after "="),
// never, or optionally after "=" with a default.
enum class Arity { Value, Flag, Optional };

struct OptionRule {
    const char* name;
    Arity arity;
    const char* defaultValue; // Arity::Optional only
    std::function<bool(const std::string&, std::string*)> apply;
};

bool ParseByte(const std::string& text, uint8_t* value) {
    uint32_t v = 0;
    if (!ParseU32(text, &v) || v > 0xFF) return false;
    *value = static_cast<uint8_t>(v);
    return true;
}

bool ParseHex32(std::string text, uint32_t* value) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = text.substr(2);
    return ParseU32("0x" + text, value);
}

bool ParseSpaceTable(const std::string& text, uint32_t table[kSpaceTableEntries]) {
    uint32_t parsed[kSpaceTableEntries] = {};
    int count = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string piece =
            text.substr(start, comma == std::string::npos ? comma : comma - start);
        if (count == kSpaceTableEntries || !ParseU32(piece, &parsed[count])) return false;
        ++count;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (int i = 0; i < kSpaceTableEntries; ++i)
        table[i] = parsed[i];
    return true;
}

std::vector<OptionRule> BuildOptionRules(BuildOptions& o, OutputStyle& style,
                                         bool* listCountGiven) {
    PackageDescription& p = o.package;
    auto text = [](std::string* target) {
        return [target](const std::string& v, std::string* error) {
            if (v.empty()) return Fail(error, "needs a non-empty value");
            *target = v;
            return true;
        };
    };
    auto item = [](std::map<int, std::string>* items, int index) {
        return [items, index](const std::string& v, std::string*) {
            (*items)[index] = v;
            return true;
        };
    };
    auto flag = [&p](uint8_t bit) {
        return [&p, bit](const std::string&, std::string*) {
            p.flags |= bit;
            return true;
        };
    };
    auto byte = [](uint8_t* target) {
        return [target](const std::string& v, std::string* error) {
            return ParseByte(v, target) || Fail(error, "expects a number from 0 to 255");
        };
    };
    auto set = [](bool* target) {
        return [target](const std::string&, std::string*) {
            *target = true;
            return true;
        };
    };
    return {
        {"--quiet", Arity::Flag, nullptr, set(&style.quiet)},
        {"--verbose", Arity::Flag, nullptr, set(&style.verbose)},
        {"--stub", Arity::Value, nullptr, text(&o.stubPath)},
        {"--out", Arity::Value, nullptr, text(&o.outPath)},
        {"--list-count", Arity::Value, nullptr,
         [&p, listCountGiven](const std::string& v, std::string* error) {
             uint32_t n = 0;
             if (!ParseU32(v, &n) || (n != 0 && n != 2 && n != 3))
                 return Fail(error, "expects 2 or 3 (or 0, which reads as 2)");
             p.listCount = static_cast<uint8_t>(n);
             *listCountGiven = true;
             return true;
         }},
        {"--lang-list", Arity::Value, nullptr, text(&o.languageListFile)},
        {"--languages", Arity::Value, nullptr, text(&o.languagesFile)},
        {"--update-list", Arity::Value, nullptr, text(&o.updateListFile)},
        {"--web-list", Arity::Value, nullptr, text(&o.webListFile)},
        {"--update-base-url", Arity::Value, nullptr, item(&o.updateItems, 0)},
        {"--info-file", Arity::Value, nullptr, item(&o.updateItems, 1)},
        {"--agent-name", Arity::Value, nullptr, item(&o.updateItems, 2)},
        {"--agent-token", Arity::Value, nullptr, item(&o.updateItems, 3)},
        {"--agent-token-text", Arity::Value, nullptr, text(&o.agentTokenText)},
        {"--hidden-setup", Arity::Optional, "1", item(&o.updateItems, 4)},
        {"--web-base-url", Arity::Value, nullptr, item(&o.webItems, 0)},
        {"--web-setup-name", Arity::Value, nullptr, item(&o.webItems, 1)},
        {"--skip-local-web-setup", Arity::Optional, "1", item(&o.webItems, 2)},
        {"--web-token", Arity::Value, nullptr, item(&o.webItems, 3)},
        {"--web-token-text", Arity::Value, nullptr, text(&o.webTokenText)},
        {"--web-setup-size", Arity::Value, nullptr, item(&o.webItems, 4)},
        {"--ask-before-extract", Arity::Flag, nullptr, flag(kFlagAskBeforeExtract)},
        {"--more-volumes", Arity::Flag, nullptr, flag(kFlagMoreVolumes)},
        {"--spanned-media", Arity::Flag, nullptr, flag(kFlagSpannedMedia)},
        {"--show-activity-bar", Arity::Flag, nullptr, flag(kFlagShowActivityBar)},
        {"--agent-log", Arity::Flag, nullptr, flag(kFlagAgentLog)},
        {"--web-installer", Arity::Optional, "1", byte(&p.webInstaller)},
        {"--confirm-download", Arity::Optional, "1", byte(&p.confirmDownload)},
        {"--create-agent", Arity::Optional, "1", byte(&p.createAgent)},
        {"--auto-update-prog", Arity::Optional, "1", byte(&p.autoUpdateProg)},
        {"--file-count", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             o.fileCountGiven = true;
             return ParseU32(v, &o.package.fileCount) ||
                    Fail(error, "expects a 32-bit unsigned number");
         }},
        {"--checksum", Arity::Value, nullptr,
         [&p](const std::string& v, std::string* error) {
             if (v == "auto") {
                 p.checksumMode = ChecksumMode::Auto;
             } else if (v == "off") {
                 p.checksumMode = ChecksumMode::Off;
             } else if (ParseU32(v, &p.checksumValue)) {
                 p.checksumMode = ChecksumMode::Fixed;
             } else {
                 return Fail(error, "expects auto, off or a 32-bit number");
             }
             return true;
         }},
        {"--space-table", Arity::Value, nullptr,
         [&p](const std::string& v, std::string* error) {
             if (!ParseSpaceTable(v, p.spaceTable))
                 return Fail(error, "expects 1 to 9 comma-separated 32-bit numbers");
             p.spaceTableGiven = true;
             return true;
         }},
        {"--trailer-size", Arity::Value, nullptr,
         [&p](const std::string& v, std::string* error) {
             if (!ParseU32(v, &p.trailerSize) || p.trailerSize > kTrailerRecordSize)
                 return Fail(error, "expects a number from 0 to 74");
             return true;
         }},
        {"--magic", Arity::Value, nullptr,
         [&p](const std::string& v, std::string* error) {
             return ParseHex32(v, &p.magic) || Fail(error, "expects a hexadecimal 32-bit number");
         }},
        {"--no-logical-size", Arity::Flag, nullptr,
         [&p](const std::string&, std::string*) {
             p.writeLogicalSize = false;
             return true;
         }},
        {"--append-file", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             if (v.empty()) return Fail(error, "needs a non-empty value");
             o.appends.push_back({v, 0});
             return true;
         }},
        {"--add", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             if (v.empty()) return Fail(error, "needs a non-empty value");
             o.adds.push_back(v);
             return true;
         }},
        {"--run", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             if (!o.run.empty())
                 return Fail(error, "given twice; an installer runs one file: give the others "
                                    "to it as arguments in the tail of the one --run");
             if (v.empty()) return Fail(error, "needs a non-empty value");
             o.run = v;
             return true;
         }},
        {"--no-run-entry", Arity::Flag, nullptr, set(&o.noRunEntry)},
        {"--run-anyway", Arity::Flag, nullptr, set(&o.runAnyway)},
        {"--allow-private-key", Arity::Flag, nullptr, set(&o.allowPrivateKey)},
        {"--code-page", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             return ParseCodePage(v, &o.codePage) ||
                    Fail(error, "expects utf-8, or a single-byte Windows code page: 874, or 1250 "
                                "to 1258 (as 1252, cp1252 or windows-1252)");
         }},
        {"--block-checks", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             if (v == "auto") {
                 o.layout.blockChecks = BlockChecks::Auto;
             } else if (v == "always") {
                 o.layout.blockChecks = BlockChecks::Always;
             } else if (v == "never") {
                 o.layout.blockChecks = BlockChecks::Never;
             } else {
                 return Fail(error, "expects auto, always or never");
             }
             return true;
         }},
        {"--icon", Arity::Value, nullptr, text(&o.iconPath)},
        {"--title", Arity::Value, nullptr, text(&o.title)},
        {"--authenticode-command", Arity::Value, nullptr, text(&o.authenticodeCommand)},
        {"--version-info", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             return AddVersionString(v, &o.versionInfo, error);
         }},
        {"--compress", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             if (v == "zlib") {
                 o.layout.compression = Compression::Zlib;
             } else if (v == "lzma") {
                 o.layout.compression = Compression::Lzma;
             } else {
                 return Fail(error, "expects zlib or lzma");
             }
             return true;
         }},
        {"--level", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             uint32_t n = 0;
             if (!ParseU32(v, &n) || n > 9) return Fail(error, "expects a zlib level from 0 to 9");
             o.layout.level = static_cast<int>(n);
             return true;
         }},
        {"--piece-size", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             uint64_t n = 0;
             if (!ParseU64(v, &n) || n == 0 || n > kMaxPieceSize)
                 return Fail(error, "expects a number of bytes from 1 to 1 GiB");
             o.layout.pieceSize = n;
             return true;
         }},
        {"--volume-size", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             uint64_t n = 0;
             if (!ParseU64(v, &n) || n == 0 || n > 0xFFFFFFFFu)
                 return Fail(error, "expects a number of bytes from 1 to 4 GiB - 1");
             o.layout.volumeSize = n;
             return true;
         }},
        {"--disk-size", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             uint64_t n = 0;
             if (!ParseU64(v, &n) || n == 0 || n > 0xFFFFFFFFu)
                 return Fail(error, "expects a number of bytes from 1 to 4 GiB - 1");
             o.layout.diskSize = n;
             return true;
         }},
        {"--append-bytes", Arity::Value, nullptr,
         [&o](const std::string& v, std::string* error) {
             uint64_t n = 0;
             if (!ParseU64(v, &n) || n > kMaxAppendBytes)
                 return Fail(error, "expects a number of bytes up to 1 GiB");
             o.appends.push_back({std::string(), n});
             return true;
         }},
    };
}

// The option that sets each update and web item, for messages.
const char* const kUpdateItemOptions[] = {"--update-base-url", "--info-file", "--agent-name",
                                          "--agent-token", "--hidden-setup"};
const char* const kWebItemOptions[] = {"--web-base-url", "--web-setup-name",
                                       "--skip-local-web-setup", "--web-token", "--web-setup-size"};

bool ConvertOption(const char* option, std::string* text, unsigned codePage, std::string* error) {
    std::string why;
    if (ConvertSystemText(*text, codePage, text, &why)) return true;
    return Fail(error, std::string(option) + ": " + why +
                           " (leave the character out, or choose --code-page utf-8, which holds "
                           "every script)");
}

bool ConvertItems(std::map<int, std::string>& items, const char* const* options, unsigned codePage,
                  std::string* error) {
    for (auto& item : items)
        if (!ConvertOption(options[item.first], &item.second, codePage, error)) return false;
    return true;
}

// Into the code page here, so that the item options and list files see the
// texts as stored, and the tokens compare equal whichever command made them.
bool ConvertAndScrambleTexts(BuildOptions& o, std::string* error) {
    constexpr int kTokenItem = 3;
    if (!o.agentTokenText.empty() && o.updateItems.count(kTokenItem))
        return Fail(error, "--agent-token-text cannot be combined with --agent-token");
    if (!o.webTokenText.empty() && o.webItems.count(kTokenItem))
        return Fail(error, "--web-token-text cannot be combined with --web-token");
    if (!ConvertItems(o.updateItems, kUpdateItemOptions, o.codePage, error) ||
        !ConvertItems(o.webItems, kWebItemOptions, o.codePage, error) ||
        !ConvertOption("--run", &o.run, o.codePage, error) ||
        !ConvertOption("--title", &o.title, o.codePage, error) ||
        !ConvertOption("--agent-token-text", &o.agentTokenText, o.codePage, error) ||
        !ConvertOption("--web-token-text", &o.webTokenText, o.codePage, error))
        return false;
    if (!o.agentTokenText.empty()) o.updateItems[kTokenItem] = EncodeToken(o.agentTokenText);
    if (!o.webTokenText.empty()) o.webItems[kTokenItem] = EncodeToken(o.webTokenText);
    return true;
}

// "--help" (or "-h") anywhere among a command's arguments asks for the help.
bool AsksForHelp(const std::string& arg, PackCommandLine* out) {
    if (arg != "--help" && arg != "-h") return false;
    out->helpTopic = out->command;
    out->command = PackCommand::Help;
    return true;
}

bool ParseBuild(const std::vector<std::string>& args, PackCommandLine* out, std::string* error) {
    BuildOptions& o = out->build;
    bool listCountGiven = false;
    const std::vector<OptionRule> rules = BuildOptionRules(o, out->style, &listCountGiven);
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (AsksForHelp(arg, out)) return true;
        if (arg.compare(0, 2, "--") != 0) return Fail(error, "unexpected argument '" + arg + "'");
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionRule* rule = nullptr;
        for (const OptionRule& r : rules)
            if (name == r.name) rule = &r;
        if (!rule) return Fail(error, "unknown option '" + name + "'");

        std::string value;
        if (equals != std::string::npos) {
            if (rule->arity == Arity::Flag) return Fail(error, name + " takes no value");
            value = arg.substr(equals + 1);
        } else if (rule->arity == Arity::Value) {
            if (i + 1 >= args.size()) return Fail(error, name + " needs a value");
            value = args[++i];
        } else if (rule->arity == Arity::Optional) {
            value = rule->defaultValue;
        }
        std::string why;
        if (!rule->apply(value, &why)) return Fail(error, name + ": " + why);
    }

    if (!ConvertAndScrambleTexts(o, error)) return false;
    if (o.outPath.empty()) return Fail(error, "build needs --out OUT.exe, the installer to write");
    if (!o.languageListFile.empty() && !o.languagesFile.empty())
        return Fail(error, "--languages cannot be combined with --lang-list");
    if (!o.updateListFile.empty() && !o.updateItems.empty())
        return Fail(error, "--update-list cannot be combined with update item options");
    if (!o.webListFile.empty() && !o.webItems.empty())
        return Fail(error, "--web-list cannot be combined with web item options");
    const bool wantsWebList = !o.webListFile.empty() || !o.webItems.empty();
    if (!listCountGiven && wantsWebList) o.package.listCount = 3;
    if (wantsWebList && o.package.listCount != 3)
        return Fail(error, "a web list needs --list-count 3");
    if (!o.run.empty() && o.adds.empty()) return Fail(error, "--run needs files from --add");
    if (!o.run.empty() && o.noRunEntry)
        return Fail(error, "--no-run-entry cannot be combined with --run");
    // A web installer runs what it downloads, an agent is no installer; any
    // other build without a run entry installs nothing.
    const bool installer = o.package.webInstaller == 0 && o.package.autoUpdateProg == 0;
    if (installer && o.run.empty() && !o.noRunEntry)
        return Fail(error, "build needs --run NAME, the packed file to run after extraction (an "
                           "installer without one extracts its files, runs nothing and fails with "
                           "1603); a web installer is built with --web-installer, an update agent "
                           "with --auto-update-prog");
    if (o.layout.diskSize > 0 && o.layout.volumeSize > 0)
        return Fail(error, "--disk-size cannot be combined with --volume-size");
    return true;
}

// "--code-page CP" or "--code-page=CP" at args[*i]: true when taken (with
// `error` set when its value is wrong).
bool TakeNamesCodePage(const std::vector<std::string>& args, size_t* i, PackCommandLine* out,
                       std::string* error) {
    const std::string& arg = args[*i];
    std::string value;
    if (arg == "--code-page") {
        if (*i + 1 >= args.size()) return !Fail(error, "--code-page needs a value");
        value = args[++*i];
    } else if (arg.compare(0, 12, "--code-page=") == 0) {
        value = arg.substr(12);
    } else {
        return false;
    }
    if (!ParseCodePage(value, &out->namesCodePage))
        Fail(error,
             "--code-page expects utf-8, or a single-byte Windows code page: 874, or 1250 to 1258");
    return true;
}

bool ParseInspect(const std::vector<std::string>& args, PackCommandLine* out, std::string* error) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (AsksForHelp(arg, out)) return true;
        if (arg == "--blocks") {
            out->inspectBlocks = true;
            continue;
        }
        if (arg == "--show-tokens") {
            out->inspectShowTokens = true;
            continue;
        }
        if (arg == "--verify") {
            out->inspectVerify = true;
            continue;
        }
        if (TakeNamesCodePage(args, &i, out, error)) {
            if (!error->empty()) return false;
            continue;
        }
        if (arg.compare(0, 1, "-") == 0 && arg != "-")
            return Fail(error, "unknown option '" + arg + "'");
        if (!out->inspectPath.empty()) return Fail(error, "inspect takes one file");
        out->inspectPath = arg;
    }
    if (out->inspectPath.empty()) return Fail(error, "inspect needs a FILE");
    return true;
}

bool ParseExtract(const std::vector<std::string>& args, PackCommandLine* out, std::string* error) {
    std::vector<std::string> operands;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (AsksForHelp(arg, out)) return true;
        if (arg == "--quiet" || arg == "--verbose") {
            (arg == "--quiet" ? out->style.quiet : out->style.verbose) = true;
            continue;
        }
        if (TakeNamesCodePage(args, &i, out, error)) {
            if (!error->empty()) return false;
            continue;
        }
        if (arg.compare(0, 1, "-") == 0 && arg != "-")
            return Fail(error, "unknown option '" + arg + "'");
        operands.push_back(arg);
    }
    if (operands.size() != 2)
        return Fail(error, "extract needs PACKAGE and DEST (a new or empty folder)");
    out->extractPackage = operands[0];
    out->extractDestination = operands[1];
    return true;
}

bool ParseCodePageOption(const std::string& value, unsigned* codePage, std::string* error) {
    return ParseCodePage(value, codePage) ||
           Fail(error,
                "--code-page expects utf-8, or a single-byte Windows code page: 874, or 1250 to "
                "1258");
}

bool ParseToken(const std::vector<std::string>& args, PackCommandLine* out, std::string* error) {
    std::vector<std::string> operands;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (AsksForHelp(arg, out)) return true;
        if (arg == "--code-page" && i + 1 < args.size()) {
            if (!ParseCodePageOption(args[++i], &out->tokenCodePage, error)) return false;
            continue;
        }
        if (arg.compare(0, 12, "--code-page=") == 0) {
            if (!ParseCodePageOption(arg.substr(12), &out->tokenCodePage, error)) return false;
            continue;
        }
        operands.push_back(arg);
    }
    if (operands.size() != 1 || operands[0].empty())
        return Fail(error, "token needs one non-empty CLEAR text");
    out->tokenText = operands[0];
    return ConvertOption("token CLEAR", &out->tokenText, out->tokenCodePage, error);
}

bool ParseTokenFileCommand(const std::vector<std::string>& args, PackCommandLine* out,
                           std::string* error) {
    TokenFileOptions& o = out->tokenFile;
    bool pageGiven = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (AsksForHelp(arg, out)) return true;
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (name == "--scramble") {
            if (equals != std::string::npos) return Fail(error, name + " takes no value");
            o.scramble = true;
            continue;
        }
        if (name == "--code-page") {
            const bool inline_ = equals != std::string::npos;
            if (!inline_ && i + 1 >= args.size()) return Fail(error, name + " needs a value");
            if (!ParseCodePageOption(inline_ ? arg.substr(equals + 1) : args[++i], &o.codePage,
                                     error))
                return false;
            continue;
        }
        std::string* target = name == "--token"       ? &o.token
                              : name == "--out"       ? &o.outPath
                              : name == "--url"       ? &o.url
                              : name == "--page"      ? &o.pageFile
                              : name == "--page-text" ? &o.pageText
                                                      : nullptr;
        if (!target) return Fail(error, "unknown option or argument '" + arg + "'");
        if (name == "--page" || name == "--page-text") {
            if (pageGiven) return Fail(error, "token-file takes one --page or --page-text");
            pageGiven = true;
        }
        if (equals != std::string::npos) {
            *target = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            *target = args[++i];
        } else {
            return Fail(error, name + " needs a value");
        }
    }
    if (o.token.empty()) return Fail(error, "token-file needs --token CLEAR");
    if (o.outPath.empty()) return Fail(error, "token-file needs --out FILE");
    if (o.url.find('|') != std::string::npos)
        return Fail(error, "--url cannot contain \"|\", which separates the file's fields");
    return ConvertOption("--token", &o.token, o.codePage, error) &&
           ConvertOption("--url", &o.url, o.codePage, error) &&
           ConvertOption("--page-text", &o.pageText, o.codePage, error);
}

bool ParseDigits(const std::string& text, uint64_t limit, uint64_t* value) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const uint64_t base = hex ? 16 : 10;
    const size_t first = hex ? 2 : 0;
    if (text.size() <= first) return false;
    uint64_t v = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        uint64_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint64_t>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = static_cast<uint64_t>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = static_cast<uint64_t>(c - 'A' + 10);
        } else {
            return false;
        }
        if (v > (limit - digit) / base) return false;
        v = v * base + digit;
    }
    *value = v;
    return true;
}

} // namespace

bool ParseU32(const std::string& text, uint32_t* value) {
    uint64_t v = 0;
    if (!ParseDigits(text, 0xFFFFFFFFu, &v)) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

bool ParseU64(const std::string& text, uint64_t* value) {
    return ParseDigits(text, UINT64_MAX, value);
}

void TakeGlobalOptions(std::vector<std::string>* args, OutputStyle* style) {
    while (!args->empty() && (args->front() == "--quiet" || args->front() == "--verbose")) {
        (args->front() == "--quiet" ? style->quiet : style->verbose) = true;
        args->erase(args->begin());
    }
}

std::string PackVersionText() {
    return std::string("zelkor-pack ") + ZELKOR_PACK_VERSION;
}

bool ParsePackCommandLine(const std::vector<std::string>& given, PackCommandLine* out,
                          std::string* error) {
    *out = PackCommandLine();
    std::vector<std::string> args = given;
    TakeGlobalOptions(&args, &out->style);
    if (args.empty()) return Fail(error, "no command given (try --help)");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out->command = PackCommand::Help;
        return true;
    }
    if (command == "--version") {
        out->command = PackCommand::Version;
        return args.size() == 1 || Fail(error, "--version takes no arguments");
    }
    if (command == "build") {
        out->command = PackCommand::Build;
        return ParseBuild(args, out, error);
    }
    if (command == "inspect") {
        out->command = PackCommand::Inspect;
        return ParseInspect(args, out, error);
    }
    if (command == "extract") {
        out->command = PackCommand::Extract;
        return ParseExtract(args, out, error);
    }
    if (command == "token") {
        out->command = PackCommand::Token;
        return ParseToken(args, out, error);
    }
    if (command == "token-file") {
        out->command = PackCommand::TokenFile;
        return ParseTokenFileCommand(args, out, error);
    }
    return Fail(error, "unknown command '" + command + "' (try --help)");
}

std::string CommandHelpText(PackCommand command) {
    // Each command's part of the whole text: from its section to the next.
    const std::string whole = PackHelpText();
    const struct {
        PackCommand command;
        const char* usage;
        const char* from;
        const char* to;
    } parts[] = {
        {PackCommand::Build, "  zelkor-pack build", "\nBefore the command", "\ninspect: "},
        {PackCommand::Inspect, "  zelkor-pack inspect", "\ninspect: ", "\nextract: "},
        {PackCommand::Extract, "  zelkor-pack extract", "\nextract: ", "\ntoken: "},
        {PackCommand::Token, "  zelkor-pack token ", "\ntoken: ", "\ntoken-file: "},
        {PackCommand::TokenFile, "  zelkor-pack token-file", "\ntoken-file: ", "\ninfo: "},
    };
    for (const auto& part : parts) {
        if (part.command != command) continue;
        // The usage lines of the command: its first line and those indented
        // under it.
        size_t usage = whole.find(part.usage);
        size_t usageEnd = whole.find('\n', usage);
        while (usageEnd != std::string::npos &&
               whole.compare(usageEnd + 1, 20, std::string(20, ' ')) == 0)
            usageEnd = whole.find('\n', usageEnd + 1);
        const size_t from = whole.find(part.from);
        const size_t to = whole.find(part.to, from + 1);
        if (usage == std::string::npos || from == std::string::npos || to == std::string::npos)
            break;
        return "Usage:\n" + whole.substr(usage, usageEnd + 1 - usage) +
               whole.substr(from, to + 1 - from) +
               "\nNumbers are decimal, or hexadecimal after 0x. Options take their value as\n"
               "the next argument or after \"=\". zelkor-pack --help shows every command.\n";
    }
    return whole;
}

const char* PackHelpText() {
    return R"(Usage:
  zelkor-pack build [--stub STUB.exe] --out OUT.exe --add PATH --run NAME
                    [options]
  zelkor-pack inspect [--blocks] [--show-tokens] [--verify] [--code-page CP]
                     FILE
  zelkor-pack extract [--code-page CP] PACKAGE DEST
  zelkor-pack token [--code-page CP] CLEAR
  zelkor-pack token-file --token CLEAR --out FILE [--scramble] [--url URL]
                         [--page FILE | --page-text TEXT] [--code-page CP]
  zelkor-pack info --out FILE.info --version N --base-url URL
                   (--installer FILE | --inform-file FILE) [options]
  zelkor-pack original --out FILE.original --version N [options]
  zelkor-pack keygen --out BASE
  zelkor-pack verify (--package AGENT.exe | --key KEY) [--installed
                     FILE.original] DESCRIPTOR [FILE]
  zelkor-pack COMMAND --help
  zelkor-pack --help
  zelkor-pack --version

Before the command (and after build or extract): --quiet prints nothing
but errors and warnings; --verbose prints a line per packed file. While
build packs, a progress line (files, bytes, rate) is shown when standard
error is a terminal.

Exit status: 0 done; 1 the command failed (a file missing, unreadable or
damaged, an output that cannot be written); 2 the command line is wrong.
Every error names the option or file at fault.

build: appends a package to a copy of the stub: the descriptor lists, the
packed files, the trailer, the logical size and the checksum. --out is
checked first: no command writes over one of its own inputs (however its
path is spelt) or over a file that holds a private key. The output is
written to temporary files beside OUT.exe as the files are read (memory
stays small whatever their size) and renamed only when complete; an
interrupted command (SIGINT, SIGTERM, SIGHUP) removes them. Without --stub it takes the installed i686 stub,
share/zelkor/Stub.exe beside the bin folder of zelkor-pack (the x86_64
one is share/zelkor/x86_64/Stub.exe), else win/Stub.exe or Stub.exe
beside it. An installer needs exactly one --run; only a web
installer (--web-installer) and an update agent (--auto-update-prog) are
built without one.

Texts: every name and text written into the package (stored names, the run
entry and its tail, list items, tokens, language files) is converted from
UTF-8 to the code page of the systems that run the installer; a character
it cannot hold is refused. Bytes that are not UTF-8 are stored as they are.
  --code-page CP            1252 (default; Western European), another
                            single-byte Windows code page: 874, 1250 to
                            1258 (as 1250, cp1250 or windows-1250), or
                            utf-8: every script, for every user of the NT
                            family whatever its code page

Branding (what Windows shows of the installer; its agent copy keeps it):
  --title TEXT              the product's name in the stub's own texts: the
                            window title ("s0") of every language that does
                            not set one, and "Zelkor" in the English
                            questions ("s2", "s11") where not translated;
                            no language file needed
  --icon FILE.ico           the installer's icon: replaces the stub's icon
                            (every image of FILE.ico, bitmap or PNG)
  --version-info KEY=VALUE  a version string; repeat for more. KEY is
                            ProductName, CompanyName, FileDescription,
                            FileVersion, ProductVersion, LegalCopyright,
                            LegalTrademarks, Comments, InternalName,
                            OriginalFilename, or Version for both versions.
                            Any of them replaces the stub's version
                            information whole; FileVersion must start with
                            numbers (1.2.3.4), each version stands in for a
                            missing other, OriginalFilename defaults to the
                            name of OUT.exe. Values are UTF-8

Signing the installer (Authenticode):
  --authenticode-command CMD
                            runs CMD on the finished installer before it
                            takes its name, {in} standing for the file and
                            {out} for where the signed one goes (without
                            {out}: signed in place; without either: the file
                            is added at the end), as in
                            "osslsigncode sign -pkcs11module ... -in {in}
                            -out {out}". A command that fails, or a result
                            that no longer holds the package, leaves no
                            installer. Volume 1 is signed, the others are
                            data

Packed files:
  --add PATH                a file (stored under its own name) or a folder
                            (every file below it, named relative to it with
                            backslashes; empty folders are left out); repeat
                            for more
  --add PATH=NAME           a file stored as NAME, or a folder's files
                            stored under NAME\
  --run NAME[ TAIL]         the file run after extraction (once): its stored
                            name gets "*" and the command-line tail, as in
                            "setup.exe* /InstallTo=..." (NAME*TAIL also works).
                            It must be a Windows program (x86, x64 or ARM64,
                            not a DLL) and its command line must fit
                            Windows' limit, or the build is refused
  --run-anyway              build a run entry that is no Windows program
                            all the same (one the check cannot judge)
  --allow-private-key       pack a file that holds a private key (PEM or
                            DER) all the same; without it such a file is
                            refused, as it would be given to everyone who
                            downloads the installer
  --compress zlib|lzma      zlib (default): a zlib block per file, read by
                            every stub; lzma: the files in solid groups of
                            up to 8 MiB, each one LZMA stream with a check
                            value, x86 code converted for a better ratio;
                            smaller, and read only by stubs of this release
                            and later (an older one refuses it as damaged)
  --level N                 zlib level 0 to 9 (default 9); a block that does
                            not get smaller is stored as it is, unless it
                            must carry a zlib check (--block-checks)
  --block-checks auto|always|never
                            auto (default): every block is a zlib stream,
                            with its check value (at level 0 a stored one),
                            wherever the package checksum cannot cover it:
                            an installer or volume that may exceed 50 MiB,
                            which the stub does not sum, or --checksum off
                            or N; always: every block; never: stored blocks
                            wherever compression does not help (as older
                            builders; for tests)
  --piece-size BYTES        most bytes of a file in one block (default
                            4194304); larger files go in several blocks
  --volume-size BYTES       most bytes in one volume file: volume 1 is OUT,
                            the next ones OUT.002, OUT.003, ... (a final
                            ".001" of OUT is left out); a file that does not
                            fit is continued in the next volume
  --disk-size BYTES         spanned media (sets flag bit 2): OUT starts the
                            run and carries the lists, but no files; they
                            go to OUT.001, OUT.002, ... (one volume a disk;
                            disk 1 holds OUT and OUT.001), each disk at most
                            BYTES. OUT copies itself to the temporary
                            folder, runs from there and asks for each disk
  FileCount and the space table come from the packed files unless
  --file-count or --space-table is given. With SOURCE_DATE_EPOCH set
  (seconds since 1970), file times after it are stored as it, and every
  time in UTC: the same inputs then give the same installer anywhere.

Descriptor lists (a FILE is stored byte for byte; item options build the
list with a delimiter that no item contains):
  --list-count N            2, or 3 with a web list; 0 reads as 2
                            (default: 3 when a web list option is given, else 2)
  --lang-list FILE          language table (default: the single byte 0x02)
  --languages FILE          language table from a language file (not with
                            --lang-list): each language starts with a line
                            [NAME], the English name (French, German, ...),
                            followed by key=value lines (s0, s1, ..., BtnText,
                            Confirm, FontName, ...). Blank lines and lines
                            starting with ; or # are left out, and so are the
                            blanks around keys and values; |  text  | keeps
                            them (one pair of bars is taken off, so captions
                            are written ||&OK|&Cancel|...||). A UTF-8 file is
                            stored in the code page (--code-page), any
                            other byte for byte
  --update-list FILE        update list (default: built from the items below)
  --update-base-url URL     update item 0 (default: empty)
  --info-file NAME          update item 1 (default: .info)
  --agent-name NAME         update item 2 (default: .exe)
  --agent-token TOKEN       update item 3, scrambled (default: a 36-character token)
  --agent-token-text CLEAR  update item 3 from its clear text, scrambled here
                            (not with --agent-token); the same clear text
                            always gives the same token
  --hidden-setup[=TEXT]     update item 4 (default: 0; alone: 1, hidden)
  --web-list FILE           web list
  --web-base-url URL        web item 0
  --web-setup-name NAME     web item 1
  --skip-local-web-setup[=TEXT]
                            web item 2 (alone: 1, do not look beside the stub)
  --web-token TOKEN         web item 3, scrambled
  --web-token-text CLEAR    web item 3 from its clear text, scrambled here
                            (not with --web-token)
  --web-setup-size BYTES    web item 4

Trailer:
  --ask-before-extract      flag bit 0
  --more-volumes            flag bit 1
  --spanned-media           flag bit 2
  --show-activity-bar       flag bit 3
  --agent-log               flag bit 4
  --web-installer[=N]       byte 66 (alone: 1)
  --confirm-download[=N]    byte 67 (alone: 1)
  --create-agent[=N]        byte 68 (alone: 1)
  --auto-update-prog[=N]    byte 69 (alone: 1)
  --file-count N            number of packed files (default: 0)
  --checksum auto|off|N     auto computes it (default); off stores 1234,
                            which switches the check off; N stores N
  --space-table A,B,...     up to 9 entries, the rest 0 (default: computed
                            from the packed files)

For tests of old or damaged packages:
  --no-run-entry            build an installer without a run entry (the stub
                            ends it with 1603)
  --trailer-size N          write a trailer of N bytes, 0 to 74 (default 74):
                            the first N-4 record bytes, then N
  --magic HEX               package magic (default 4A3B2C1D)
  --no-logical-size         leave the logical size (0xF8-0xFF) zero
  --append-file FILE        add FILE after the logical end, outside the
                            logical size and the checksum (as a signature is)
  --append-bytes N          add N filler bytes there
  (repeated --append-* options add their bytes in order)

inspect: prints the trailer, the checksum verdict, the descriptor lists and
their named items as "Name: value" lines. Texts are quoted, with \\ and \xHH
escapes. ChecksumVerdict is PASS, FAIL, off above 50 MiB (the stub does
not sum a larger file) or off (stored 1234). Then a line per volume of
the set (for a spanned-media installer from FILE.001 on), and their count:
  VolumeFileN: "PATH" size=S checksum=PASS|FAIL|off more=yes|no   (or: missing)
  Volumes: N
and what was and was not checked, plainly, as in
  Integrity: checksum off above 50 MiB; every block verified
A block is verified by the checksum of its volume or, where that is off, by
its zlib check value: --verify inflates every zlib block, so the check
values are checked too, and exits with status 1 when anything is damaged
or missing. Stored blocks where no checksum counts (packages of other
builders above 50 MiB) are "not verifiable". A file that holds no package
(and is no *.info or *.original) is refused with status 1.
With --blocks it then walks every volume and prints one line per block:
  BlockN: offset=O list length=L
  BlockN: offset=O zlib|stored length=L name="NAME" stamp=S time=T data=D
(T is the stamp as YYYY-MM-DDTHH:MM:SS local time; "skipped" marks a block
with an empty header), and "Blocks: N" at the end, or "BlocksProblem: ..."
where a block cannot be read. For each token item it prints whether it decodes (AgentTokenDecodes,
WebTokenDecodes: yes or no); the clear text (AgentTokenText, WebTokenText)
only with --show-tokens.

extract: unpacks every file of PACKAGE and its further volumes (for
spanned media PACKAGE.001, PACKAGE.002, ...) into DEST
(a new or empty folder) as the stub does, with their time stamps. The files
go to a new folder beside DEST first, which takes DEST's place only when
every block was read, checked and written. It prints a line per file,
extracted: "NAME" (SIZE bytes), and at the end run: "ENTRY" or run: none.
A damaged package (checksum, block lengths, zlib data, names that leave
DEST), a missing volume or a failed write is refused with exit status 1,
and DEST is left as it was. The names are written in UTF-8, decoded from
the code page the package was built for (--code-page CP, default 1252);
inspect --blocks shows them decoded the same way.

token: prints CLEAR as one scrambled token, for --agent-token or
--web-token. Fillers and keys come from the clear text, so the same clear
text gives the same token; the stub compares clear texts only.

token-file: writes the token file of an inform page: "|TOKEN|URL||PAGE",
TOKEN being CLEAR scrambled. The agent shows PAGE (--page: a file stored
byte for byte; --page-text: the text; default empty) only when CLEAR equals
its own agent token. --url is kept in the file as a note and is not read by
the agent (the dialog's button address comes from the update descriptor).
--scramble passes the whole file through the text scrambler. The page is
converted to the code page like every text (a page file only when it is
UTF-8).

info: writes the update descriptor of a new publication (the ".info" file
on the update server); original: the installed descriptor that an
installer carries beside the agent (add it with --add). "zelkor-pack info
--help" and "zelkor-pack original --help" list their options. inspect of a
file named *.info or *.original prints every key as the agent reads it.

Numbers are decimal, or hexadecimal after 0x. Options take their value as
the next argument or after "=".
)";
}

} // namespace zelkor
