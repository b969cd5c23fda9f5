/*
 * Parses a command's arguments against its table of option rules, and builds the rules that many
 * commands share. ParseOptions first scans every argument for a help switch, then walks them
 * again, matching the text before any "=" against the table's names. It takes each value as the
 * rule's arity says and hands it to the rule's apply callback. The callbacks built here write
 * through the pointers they capture, so those targets must still exist when ParseOptions runs.
 */
#include "option_table.h"

#include "code_page.h"
#include "fail.h"

namespace zelkor {

bool ParseOptions(const std::vector<std::string>& args, size_t first, const OptionTable& table,
                  Operands operands, ParsedArguments* parsed, std::string* error) {
    // The help scan comes before any other check, so "--help" anywhere wins even over an unknown
    // option or a missing value.
    for (size_t i = first; i < args.size(); ++i)
        parsed->help = parsed->help || args[i] == "--help" || args[i] == "-h";
    if (parsed->help) return true;
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const OptionRule* rule = nullptr;
        // There is no break, so if a name appeared twice in a table, the last rule would be used.
        for (const OptionRule& r : table)
            if (name == r.name) rule = &r;
        // A lone "-" is not option-like, so under Operands::Plain it is kept as an operand.
        const bool optionLike = arg.size() > 1 && arg[0] == '-';
        if (!rule &&
            (operands == Operands::AnyText || (operands == Operands::Plain && !optionLike))) {
            parsed->operands.push_back(arg);
            continue;
        }
        if (!rule && optionLike) return Fail(error, "unknown option '" + name + "'");
        if (!rule) return Fail(error, "unexpected argument '" + arg + "'");

        std::string value;
        // "--out=" gives an empty value, which the rule's apply callback must accept or refuse.
        if (equals != std::string::npos) {
            if (rule->arity == Arity::Flag) return Fail(error, name + " takes no value");
            value = arg.substr(equals + 1);
        } else if (rule->arity == Arity::Value) {
            if (i + 1 >= args.size()) return Fail(error, name + " needs a value");
            // The next argument is taken whatever it looks like: "--title -x" stores "-x".
            value = args[++i];
        } else if (rule->arity == Arity::Optional) {
            // An optional option without "=" gets the default, as "--hidden-setup" gets "1". A
            // flag's value stays empty.
            value = rule->defaultValue;
        }
        std::string why;
        if (!rule->apply(value, &why)) return Fail(error, name + ": " + why);
        // A repeated option runs apply again, so most rules keep the last value; `given` holds the
        // name once.
        parsed->given.insert(name);
    }
    return true;
}

OptionApply StoreText(std::string* target) {
    return [target](const std::string& value, std::string*) {
        *target = value;
        return true;
    };
}

OptionApply StoreNonEmpty(std::string* target) {
    return [target](const std::string& value, std::string* why) {
        if (value.empty()) return Fail(why, "needs a non-empty value");
        *target = value;
        return true;
    };
}

OptionApply SetTrue(bool* target) {
    return [target](const std::string&, std::string*) {
        *target = true;
        return true;
    };
}

OptionRule CodePageOption(unsigned* codePage) {
    return {"--code-page", Arity::Value, nullptr,
            [codePage](const std::string& value, std::string* why) {
                return ParseCodePage(value, codePage) ||
                       Fail(why, "expects utf-8, or a single-byte Windows code page: 874, or "
                                 "1250 to 1258 (as 1252, cp1252 or windows-1252)");
            }};
}

} // namespace zelkor
