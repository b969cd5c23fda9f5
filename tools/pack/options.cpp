/*
 * Turns the arguments of the build, inspect, extract, token and token-file commands into a
 * PackCommandLine. Each Parse function builds a table whose callbacks write straight into fields
 * of `out`, runs ParseOptions over it, and stops at help through AsksForHelp. Only then does it
 * check the combinations that no single rule can see. For build, texts are converted into the
 * chosen code page, and clear tokens are scrambled, after every option has been read, so a
 * --code-page given after the texts still governs them.
 */
#include "options.h"

#include "fail.h"
#include "option_table.h"
#include "token_writer.h"

namespace zelkor {
namespace {

// The largest filler that one --append-bytes may ask for: 1 GiB.
constexpr uint64_t kMaxAppendBytes = 1ull << 30;

// Accepts whatever ParseU32 accepts, decimal or "0x" hexadecimal, so "0xFF" and "255" both give
// 255, while "256" is refused.
bool ParseByte(const std::string& text, uint8_t* value) {
    uint32_t v = 0;
    if (!ParseU32(text, &v) || v > 0xFF) return false;
    *value = static_cast<uint8_t>(v);
    return true;
}

// The text is always read as hexadecimal, with or without its prefix: "1A" and "0x1A" both give
// 26.
bool ParseHex32(std::string text, uint32_t* value) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = text.substr(2);
    return ParseU32("0x" + text, value);
}

// Splits the text on commas into at most kSpaceTableEntries numbers. Entries not given become
// zero, so "5,7" gives {5, 7, 0, ...}. `table` is written only when every piece parses.
bool ParseSpaceTable(const std::string& text, uint32_t table[kSpaceTableEntries]) {
    uint32_t parsed[kSpaceTableEntries] = {};
    int count = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        // For the last piece, `comma` is npos, so substr takes the rest of the text.
        const std::string piece =
            text.substr(start, comma == std::string::npos ? comma : comma - start);
        // The count is checked before parsing, so one piece too many fails instead of writing past
        // `parsed`.
        if (count == kSpaceTableEntries || !ParseU32(piece, &parsed[count])) return false;
        ++count;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (int i = 0; i < kSpaceTableEntries; ++i)
        table[i] = parsed[i];
    return true;
}

// Every callback keeps references to `o`, `style`, the package and `listCountGiven`. The table is
// only good while they live, and ParseBuild uses it at once.
OptionTable BuildOptionRules(BuildOptions& o, OutputStyle& style, bool* listCountGiven) {
    PackageDescription& p = o.package;
    // Stores the raw text under `index`. ConvertItems later converts it, looking up the option's
    // name at that same index in kUpdateItemOptions or kWebItemOptions, so the two must stay in
    // step.
    auto item = [](std::map<int, std::string>* items, int index) {
        return [items, index](const std::string& v, std::string*) {
            (*items)[index] = v;
            return true;
        };
    };
    // ORs the switch's bit into the package flags, so giving a switch twice changes nothing.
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
    return {
        {"--quiet", Arity::Flag, nullptr, SetTrue(&style.quiet)},
        {"--verbose", Arity::Flag, nullptr, SetTrue(&style.verbose)},
        {"--stub", Arity::Value, nullptr, StoreNonEmpty(&o.stubPath)},
        {"--out", Arity::Value, nullptr, StoreNonEmpty(&o.outPath)},
        {"--list-count", Arity::Value, nullptr,
         [&p, listCountGiven](const std::string& v, std::string* error) {
             uint32_t n = 0;
             // 0 is accepted and stored as given. With a web list, 0 then fails ParseBuild's check
             // for 3, since a given count is not replaced by the default.
             if (!ParseU32(v, &n) || (n != 0 && n != 2 && n != 3))
                 return Fail(error, "expects 2 or 3 (or 0, which reads as 2)");
             p.listCount = static_cast<uint8_t>(n);
             *listCountGiven = true;
             return true;
         }},
        {"--lang-list", Arity::Value, nullptr, StoreNonEmpty(&o.languageListFile)},
        {"--languages", Arity::Value, nullptr, StoreNonEmpty(&o.languagesFile)},
        {"--update-list", Arity::Value, nullptr, StoreNonEmpty(&o.updateListFile)},
        {"--web-list", Arity::Value, nullptr, StoreNonEmpty(&o.webListFile)},
        {"--update-base-url", Arity::Value, nullptr, item(&o.updateItems, 0)},
        {"--info-file", Arity::Value, nullptr, item(&o.updateItems, 1)},
        {"--agent-name", Arity::Value, nullptr, item(&o.updateItems, 2)},
        {"--agent-token", Arity::Value, nullptr, item(&o.updateItems, 3)},
        {"--agent-token-text", Arity::Value, nullptr, StoreNonEmpty(&o.agentTokenText)},
        {"--hidden-setup", Arity::Optional, "1", item(&o.updateItems, 4)},
        {"--web-base-url", Arity::Value, nullptr, item(&o.webItems, 0)},
        {"--web-setup-name", Arity::Value, nullptr, item(&o.webItems, 1)},
        {"--skip-local-web-setup", Arity::Optional, "1", item(&o.webItems, 2)},
        {"--web-token", Arity::Value, nullptr, item(&o.webItems, 3)},
        {"--web-token-text", Arity::Value, nullptr, StoreNonEmpty(&o.webTokenText)},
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
             // The words are tested before the number, so "auto" and "off" never reach ParseU32.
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
             // The value is stored before the range check, but a value out of range fails the
             // whole parse anyway.
             if (!ParseU32(v, &p.trailerSize) || p.trailerSize > kTrailerRecordSize)
                 return Fail(error, "expects a number from 0 to 74");
             return true;
         }},
        {"--magic", Arity::Value, nullptr,
         [&p](const std::string& v, std::string* error) {
             // Read as hexadecimal even without "0x": "--magic 1234" sets 0x1234.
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
             // File pieces and --append-bytes fillers share one list, so they are appended in the
             // order the options were given.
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
             // Tested before emptiness, so "--run a --run=" reports "given twice" rather than an
             // empty value.
             if (!o.run.empty())
                 return Fail(error, "given twice; an installer runs one file: give the others "
                                    "to it as arguments in the tail of the one --run");
             if (v.empty()) return Fail(error, "needs a non-empty value");
             o.run = v;
             return true;
         }},
        {"--no-run-entry", Arity::Flag, nullptr, SetTrue(&o.noRunEntry)},
        {"--run-anyway", Arity::Flag, nullptr, SetTrue(&o.runAnyway)},
        {"--allow-private-key", Arity::Flag, nullptr, SetTrue(&o.allowPrivateKey)},
        CodePageOption(&o.codePage),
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
        {"--sign-key", Arity::Value, nullptr, StoreNonEmpty(&o.signing.keyFile)},
        {"--sign-key-pass", Arity::Value, nullptr, StoreNonEmpty(&o.signing.keyPass)},
        {"--web-setup-file", Arity::Value, nullptr, StoreNonEmpty(&o.signing.webSetupFile)},
        {"--unsigned", Arity::Flag, nullptr, SetTrue(&o.signing.unsignedWanted)},
        {"--icon", Arity::Value, nullptr, StoreNonEmpty(&o.iconPath)},
        {"--title", Arity::Value, nullptr, StoreNonEmpty(&o.title)},
        {"--authenticode-command", Arity::Value, nullptr, StoreNonEmpty(&o.authenticodeCommand)},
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
             // The bound keeps the size within 32 bits.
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
             // An empty file name marks a filler of n bytes; n may be 0, giving an empty piece.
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

// Each item's key picks its option's name for messages, so keys must lie within `options`, from 0
// to 4. Each text is converted in place, and the first failure stops the loop.
bool ConvertItems(std::map<int, std::string>& items, const char* const* options, unsigned codePage,
                  std::string* error) {
    for (auto& item : items)
        if (!ConvertOptionText(options[item.first], &item.second, codePage, error)) return false;
    return true;
}

// Into the code page here, so that the item options and list files see the
// texts as stored, and the tokens compare equal whichever command made them.
bool ConvertAndScrambleTexts(BuildOptions& o, std::string* error) {
    // Slot 3 holds the token in both lists (--agent-token, --web-token).
    constexpr int kTokenItem = 3;
    // These checks run before the encoded token texts fill slot 3, because afterwards slot 3 would
    // always be taken and the check could not tell.
    if (!o.agentTokenText.empty() && o.updateItems.count(kTokenItem))
        return Fail(error, "--agent-token-text cannot be combined with --agent-token");
    if (!o.webTokenText.empty() && o.webItems.count(kTokenItem))
        return Fail(error, "--web-token-text cannot be combined with --web-token");
    if (!ConvertItems(o.updateItems, kUpdateItemOptions, o.codePage, error) ||
        !ConvertItems(o.webItems, kWebItemOptions, o.codePage, error) ||
        !ConvertOptionText("--run", &o.run, o.codePage, error) ||
        !ConvertOptionText("--title", &o.title, o.codePage, error) ||
        !ConvertOptionText("--agent-token-text", &o.agentTokenText, o.codePage, error) ||
        !ConvertOptionText("--web-token-text", &o.webTokenText, o.codePage, error))
        return false;
    // The encoded token goes into slot 3 after ConvertItems has run, so it is not converted a
    // second time.
    if (!o.agentTokenText.empty()) o.updateItems[kTokenItem] = EncodeToken(o.agentTokenText);
    if (!o.webTokenText.empty()) o.webItems[kTokenItem] = EncodeToken(o.webTokenText);
    return true;
}

} // namespace

// When help was asked for, turns the command into Help, with the command being parsed as its
// topic. True tells the caller to stop parsing.
bool AsksForHelp(const ParsedArguments& parsed, PackCommandLine* out) {
    if (!parsed.help) return false;
    out->helpTopic = out->command;
    out->command = PackCommand::Help;
    return true;
}

bool ParseBuild(const std::vector<std::string>& args, PackCommandLine* out, std::string* error) {
    BuildOptions& o = out->build;
    bool listCountGiven = false;
    ParsedArguments parsed;
    // Operands::None, because build takes no bare arguments: its files come from --add.
    if (!ParseOptions(args, 1, BuildOptionRules(o, out->style, &listCountGiven), Operands::None,
                      &parsed, error))
        return false;
    if (AsksForHelp(parsed, out)) return true;
    // Conversion runs before the checks below, so their messages see the converted texts.
    if (!ConvertAndScrambleTexts(o, error)) return false;
    if (o.outPath.empty()) return Fail(error, "build needs --out OUT.exe, the installer to write");
    if (!o.languageListFile.empty() && !o.languagesFile.empty())
        return Fail(error, "--languages cannot be combined with --lang-list");
    if (!o.updateListFile.empty() && !o.updateItems.empty())
        return Fail(error, "--update-list cannot be combined with update item options");
    if (!o.webListFile.empty() && !o.webItems.empty())
        return Fail(error, "--web-list cannot be combined with web item options");
    // A web list is wanted by a list file or by any web item. For example, "--web-base-url X"
    // alone sets the list count to 3, while "--list-count 2 --web-base-url X" fails.
    const bool wantsWebList = !o.webListFile.empty() || !o.webItems.empty();
    if (!listCountGiven && wantsWebList) o.package.listCount = 3;
    if (wantsWebList && o.package.listCount != 3)
        return Fail(error, "a web list needs --list-count 3");
    // The run entry names a packed file, so there must be files from --add.
    if (!o.run.empty() && o.adds.empty()) return Fail(error, "--run needs files from --add");
    if (!o.run.empty() && o.noRunEntry)
        return Fail(error, "--no-run-entry cannot be combined with --run");
    // A web installer runs what it downloads, an agent is no installer; any
    // other build without a run entry installs nothing.
    const bool installer = o.package.webInstaller == 0 && o.package.autoUpdateProg == 0;
    // For example, "--web-installer" (value "1" by default) makes the build no installer, so it
    // needs no --run.
    if (installer && o.run.empty() && !o.noRunEntry)
        return Fail(error, "build needs --run NAME, the packed file to run after extraction (an "
                           "installer without one extracts its files, runs nothing and fails with "
                           "1603); a web installer is built with --web-installer, an update agent "
                           "with --auto-update-prog");
    // The two sizes are two ways to split the output, and only one may be given.
    if (o.layout.diskSize > 0 && o.layout.volumeSize > 0)
        return Fail(error, "--disk-size cannot be combined with --volume-size");
    return true;
}

// Operands::Plain keeps one FILE; an operand starting with "-" other than "-" alone is an unknown
// option.
bool ParseInspect(const std::vector<std::string>& args, PackCommandLine* out, std::string* error) {
    const OptionTable table = {
        {"--blocks", Arity::Flag, nullptr, SetTrue(&out->inspectBlocks)},
        {"--show-tokens", Arity::Flag, nullptr, SetTrue(&out->inspectShowTokens)},
        {"--verify", Arity::Flag, nullptr, SetTrue(&out->inspectVerify)},
        CodePageOption(&out->namesCodePage),
    };
    ParsedArguments parsed;
    if (!ParseOptions(args, 1, table, Operands::Plain, &parsed, error)) return false;
    if (AsksForHelp(parsed, out)) return true;
    // Too many operands are reported before none.
    if (parsed.operands.size() > 1) return Fail(error, "inspect takes one file");
    if (parsed.operands.empty()) return Fail(error, "inspect needs a FILE");
    out->inspectPath = parsed.operands[0];
    return true;
}

bool ParseExtract(const std::vector<std::string>& args, PackCommandLine* out, std::string* error) {
    const OptionTable table = {
        {"--quiet", Arity::Flag, nullptr, SetTrue(&out->style.quiet)},
        {"--verbose", Arity::Flag, nullptr, SetTrue(&out->style.verbose)},
        CodePageOption(&out->namesCodePage),
    };
    ParsedArguments parsed;
    if (!ParseOptions(args, 1, table, Operands::Plain, &parsed, error)) return false;
    if (AsksForHelp(parsed, out)) return true;
    // Exactly two operands, in the order PACKAGE, DEST.
    if (parsed.operands.size() != 2)
        return Fail(error, "extract needs PACKAGE and DEST (a new or empty folder)");
    out->extractPackage = parsed.operands[0];
    out->extractDestination = parsed.operands[1];
    return true;
}

// AnyText keeps "-abc" as the clear text. Since the help scan runs first, a text of exactly "-h"
// or "--help" is read as help, and "--code-page" is still taken as the option.
bool ParseToken(const std::vector<std::string>& args, PackCommandLine* out, std::string* error) {
    const OptionTable table = {CodePageOption(&out->tokenCodePage)};
    ParsedArguments parsed;
    // A clear text may start with "-".
    if (!ParseOptions(args, 1, table, Operands::AnyText, &parsed, error)) return false;
    if (AsksForHelp(parsed, out)) return true;
    // An empty operand, as given by "", is refused along with a wrong count.
    if (parsed.operands.size() != 1 || parsed.operands[0].empty())
        return Fail(error, "token needs one non-empty CLEAR text");
    out->tokenText = parsed.operands[0];
    // Converted only after parsing, so "--code-page" may come before or after the text.
    return ConvertOptionText("token CLEAR", &out->tokenText, out->tokenCodePage, error);
}

bool ParseTokenFile(const std::vector<std::string>& args, PackCommandLine* out,
                    std::string* error) {
    TokenFileOptions& o = out->tokenFile;
    // StoreText accepts empty values, so required options are checked after parsing, by emptiness.
    const OptionTable table = {
        {"--token", Arity::Value, nullptr, StoreText(&o.token)},
        {"--out", Arity::Value, nullptr, StoreText(&o.outPath)},
        {"--url", Arity::Value, nullptr, StoreText(&o.url)},
        {"--page", Arity::Value, nullptr, StoreText(&o.pageFile)},
        {"--page-text", Arity::Value, nullptr, StoreText(&o.pageText)},
        {"--scramble", Arity::Flag, nullptr, SetTrue(&o.scramble)},
        CodePageOption(&o.codePage),
    };
    ParsedArguments parsed;
    if (!ParseOptions(args, 1, table, Operands::None, &parsed, error)) return false;
    if (AsksForHelp(parsed, out)) return true;
    // `given` is used here because an empty value still counts: "--page=" with "--page-text=x" is
    // refused too.
    if (parsed.given.count("--page") && parsed.given.count("--page-text"))
        return Fail(error, "token-file takes one --page or --page-text");
    if (o.token.empty()) return Fail(error, "token-file needs --token CLEAR");
    if (o.outPath.empty()) return Fail(error, "token-file needs --out FILE");
    // The "|" check runs on the text as typed, before its conversion into the code page.
    if (o.url.find('|') != std::string::npos)
        return Fail(error, "--url cannot contain \"|\", which separates the file's fields");
    return ConvertOptionText("--token", &o.token, o.codePage, error) &&
           ConvertOptionText("--url", &o.url, o.codePage, error) &&
           ConvertOptionText("--page-text", &o.pageText, o.codePage, error);
}

// Only leading switches are taken, and the loop stops at the first other argument. "--quiet
// --verbose build" sets both, and nothing here stops both from being true.
void TakeGlobalOptions(std::vector<std::string>* args, OutputStyle* style) {
    while (!args->empty() && (args->front() == "--quiet" || args->front() == "--verbose")) {
        (args->front() == "--quiet" ? style->quiet : style->verbose) = true;
        args->erase(args->begin());
    }
}

} // namespace zelkor
