// The test kit's one switch reader: the value after `name` in a command line,
// up to the next blank or, when it starts with a quote, the closing quote.
#pragma once

#include <string>

inline std::string SwitchValue(const std::string& commandLine, const std::string& name) {
    const size_t at = commandLine.find(name);
    if (at == std::string::npos) return "";
    std::string rest = commandLine.substr(at + name.size());
    if (!rest.empty() && rest[0] == '"') return rest.substr(1, rest.find('"', 1) - 1);
    return rest.substr(0, rest.find(' '));
}
