#include "setup/span_relaunch.h"

#include "package/file_info.h"
#include "package/volume_names.h"
#include "util/path_text.h"
#include "util/switches.h"

namespace zelkor {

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
    Text args = WithoutSwitchIn(WithoutSwitchIn(ownArgs, kSpanLevelSwitch), kSpanFileSwitch);
    args += " /SpanCdLvl=2 /SpanDiskFName1=\"";
    args += SpannedFirstVolume(programPath);
    args += "\" /OriginExe=\"";
    args += programPath;
    args += '"';
    return TrimControl(args);
}

} // namespace zelkor
