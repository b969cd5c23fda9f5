/*
 * Maps command names to their parse and run functions and drives one invocation from arguments to
 * exit status. First global options are removed and SOURCE_DATE_EPOCH is checked. Then the command
 * is found by its first argument, parsed into a PackCommandLine and run with a Console. Lookup is
 * an exact linear match on args[0], so each alias (--help, -h, help) is its own row pointing at
 * the same command.
 */
#include "command_table.h"

#include <cstdlib>

#include "commands.h"
#include "console.h"
#include "descriptor_commands.h"
#include "dos_time.h"
#include "exit_status.h"
#include "extract_command.h"
#include "fail.h"
#include "help_text.h"
#include "signing_commands.h"

namespace zelkor {
namespace {

using ParseCommand = bool (*)(const std::vector<std::string>& args, PackCommandLine* out,
                              std::string* error);
using RunCommand = int (*)(const PackCommandLine& line, Console& console);

// Help forms take their arguments as they are; nothing is parsed.
bool ParseNothing(const std::vector<std::string>&, PackCommandLine*, std::string*) {
    return true;
}

bool ParseVersion(const std::vector<std::string>& args, PackCommandLine*, std::string* error) {
    // args still holds the command name itself, so a size of 1 means nothing follows it.
    return args.size() == 1 || Fail(error, "--version takes no arguments");
}

int RunHelp(const PackCommandLine& line, Console& console) {
    std::fputs(HelpText(line.helpTopic).c_str(), console.Out());
    return kExitDone;
}

int RunVersion(const PackCommandLine&, Console& console) {
    std::fprintf(console.Out(), "%s\n", PackVersionText().c_str());
    return kExitDone;
}

// Adapts RunExtract's separate parameters to the table's RunCommand signature.
int RunExtractCommand(const PackCommandLine& line, Console& console) {
    return RunExtract(line.extractPackage, line.extractDestination, line.namesCodePage, console);
}

struct CommandEntry {
    const char* name;
    PackCommand command;
    ParseCommand parse;
    RunCommand run;
    // Its messages name it: "zelkor-pack info: error: ...".
    bool namedInMessages;
};

// Names are distinct, so row order does not affect lookup. info and original share one parser and
// runner; the PackCommand in each row tells them apart.
const CommandEntry kCommands[] = {
    {"build", PackCommand::Build, ParseBuild, RunBuildCommand, false},
    {"inspect", PackCommand::Inspect, ParseInspect, RunInspectCommand, false},
    {"extract", PackCommand::Extract, ParseExtract, RunExtractCommand, false},
    {"token", PackCommand::Token, ParseToken, RunTokenCommand, false},
    {"token-file", PackCommand::TokenFile, ParseTokenFile, RunTokenFileCommand, false},
    {"info", PackCommand::Info, ParseDescriptorCommand, RunDescriptorCommand, true},
    {"original", PackCommand::Original, ParseDescriptorCommand, RunDescriptorCommand, true},
    {"keygen", PackCommand::Keygen, ParseKeygen, RunKeygen, true},
    {"verify", PackCommand::Verify, ParseVerify, RunVerify, true},
    {"--help", PackCommand::Help, ParseNothing, RunHelp, false},
    {"-h", PackCommand::Help, ParseNothing, RunHelp, false},
    {"help", PackCommand::Help, ParseNothing, RunHelp, false},
    {"--version", PackCommand::Version, ParseVersion, RunVersion, false},
};

const CommandEntry* FindCommand(const std::vector<std::string>& args) {
    // Null for an empty list or an unknown first word.
    if (args.empty()) return nullptr;
    for (const CommandEntry& entry : kCommands)
        if (args[0] == entry.name) return &entry;
    return nullptr;
}

} // namespace

bool ParsePackCommandLine(const std::vector<std::string>& given, PackCommandLine* out,
                          std::string* error) {
    *out = PackCommandLine();
    std::vector<std::string> args = given;
    TakeGlobalOptions(&args, &out->style);
    if (args.empty()) return Fail(error, "no command given (try --help)");
    const CommandEntry* entry = FindCommand(args);
    if (!entry) return Fail(error, "unknown command '" + args[0] + "' (try --help)");
    out->command = entry->command;
    // The parser receives the list with the command name still first.
    return entry->parse(args, out, error);
}

int RunPack(const std::vector<std::string>& given, std::FILE* out, std::FILE* err) {
    std::vector<std::string> args = given;
    OutputStyle style;
    TakeGlobalOptions(&args, &style);
    int64_t epoch = 0;
    // Only a set, non-empty variable is checked; unset or empty passes. The check runs before
    // parsing, so even a bad command line reports the epoch error first.
    const char* epochText = std::getenv("SOURCE_DATE_EPOCH");
    if (epochText && *epochText && !SourceDateEpoch(&epoch)) {
        Console console(out, err, style);
        return console.Fail("SOURCE_DATE_EPOCH must be a number of seconds since 1970-01-01 UTC",
                            kExitUsage);
    }
    // The entry is looked up before parsing so the Console can name the command in its messages.
    // ParsePackCommandLine strips global options again from the already stripped list, so the
    // flags from the first pass are OR'ed back in below.
    const CommandEntry* entry = FindCommand(args);
    PackCommandLine line;
    std::string error;
    const bool parsed = ParsePackCommandLine(args, &line, &error);
    line.style.quiet = line.style.quiet || style.quiet;
    line.style.verbose = line.style.verbose || style.verbose;
    Console console(out, err, line.style,
                    entry && entry->namedInMessages ? entry->name : std::string());
    if (!parsed) return console.Fail(error, kExitUsage);
    // A successful parse means FindCommand matched, so entry is non-null from here on.
    if (line.command == PackCommand::Help) return RunHelp(line, console);
    return entry->run(line, console);
}

} // namespace zelkor
