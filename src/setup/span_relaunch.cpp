#include "setup/span_relaunch.h"

#include "package/file_info.h"
#include "package/volume_names.h"
#include "util/path_text.h"

namespace zelkor {
namespace {

// Every occurrence of the switch (any case) with its value, as the switch
// reading cuts it: a quoted value to its closing quote, else to a blank or
// "/".
Text WithoutSwitch(Text args, const Text& name) {
    for (int at; (at = PosIgnoreCase(name, args)) > 0;) {
        const size_t start = size_t(at - 1);
        size_t end = start + name.size();
        if (end < args.size() && args[end] == '"') {
            end = args.find('"', end + 1);
            end = end == Text::npos ? args.size() : end + 1;
        } else {
            end = args.find_first_of(" /", end);
            if (end == Text::npos) end = args.size();
        }
        args.erase(start, end - start);
    }
    return args;
}

} // namespace

Text SpanCopyFolder(const Text& tempFolder, uint32_t random) {
    return FillText("%SPAN_%", tempFolder, UIntToText(random));
}

Text SpanCopyPath(const Text& folder, const Text& programPath) {
    Text path = folder;
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += "Y_";
    path += FileNamePart(programPath);
    return path;
}

Text SpanRelaunchArgs(const Text& ownArgs, const Text& programPath) {
    // A level switch of the user's own ("/SpanCdLvl=abc" counts as level 1)
    // would be read before ours, and the copy would relaunch itself again.
    Text args = WithoutSwitch(WithoutSwitch(ownArgs, "/SpanCdLvl="), "/SpanDiskFName1=");
    args += " /SpanCdLvl=2 /SpanDiskFName1=\"";
    args += SpannedFirstVolume(programPath);
    args += "\" /OriginExe=\"";
    args += programPath;
    args += '"';
    return TrimControl(args);
}

} // namespace zelkor
