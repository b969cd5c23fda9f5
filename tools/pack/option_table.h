// The one shape of zelkor-pack's command lines: every command names its
// options in a table of rules, and one parser reads every command's
// arguments against its table.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zelkor {

// How an option takes its value: always (the next argument, or after "="),
// never, or optionally after "=" with a default.
enum class Arity { Value, Flag, Optional };

// Takes an option's value; false with the reason, which the parser puts
// after the option's name.
using OptionApply = std::function<bool(const std::string& value, std::string* why)>;

struct OptionRule {
    const char* name;
    Arity arity;
    const char* defaultValue; // Arity::Optional only
    OptionApply apply;
};
using OptionTable = std::vector<OptionRule>;

// What a command line held besides its options' values.
struct ParsedArguments {
    // --help or -h, wherever it stands: nothing else is read then.
    bool help = false;
    std::vector<std::string> operands;
    // The options given, by name.
    std::set<std::string> given;
};

// How arguments that are no option of the table are taken.
enum class Operands {
    // Refused: "unexpected argument".
    None,
    // Kept; one that starts with "-" (but "-" alone) is an unknown option.
    Plain,
    // Kept whatever they look like (a clear text may start with "-").
    AnyText,
};

// Reads `args` from index `first` on (past the command's name).
bool ParseOptions(const std::vector<std::string>& args, size_t first, const OptionTable& table,
                  Operands operands, ParsedArguments* parsed, std::string* error);

// Rules used by many commands.
OptionApply StoreText(std::string* target);     // any value, empty included
OptionApply StoreNonEmpty(std::string* target); // "needs a non-empty value"
OptionApply SetTrue(bool* target);
// --code-page CP: utf-8 or a single-byte Windows code page.
OptionRule CodePageOption(unsigned* codePage);

} // namespace zelkor
