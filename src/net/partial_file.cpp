/*
 * Names, recognises and judges the partial files that a resumable download leaves beside its
 * target.
 */
#include "net/partial_file.h"

namespace zelkor {

Text PartialFileName(const Text& target, int32_t size, uint32_t lastModified) {
    // Unsigned addition wraps without undefined behaviour; the cast back
    // gives the signed sum that older partial files were named with.
    const int32_t sum = int32_t(uint32_t(size) + lastModified);
    // Size 10 with lastModified 0xFFFFFFFF wraps to 9, which gives "<target>.9".
    return FillText("%.%", target, IntToText(sum));
}

Text StalePartialMask(const Text& target) {
    return target + ".*";
}

bool IsPartialFileNameOf(const Text& fileName, const Text& targetFileName) {
    // A match needs the target name, a dot, an optional minus and at least one digit. For target
    // SETUP.EXE, "setup.exe.-12" matches, but "setup.exe.-" and "setup.exe." do not.
    const size_t prefix = targetFileName.size() + 1;
    if (fileName.size() <= prefix || fileName[prefix - 1] != '.' ||
        !SameTextIgnoreCase(fileName.substr(0, targetFileName.size()), targetFileName))
        return false;
    size_t at = prefix;
    if (fileName[at] == '-') ++at;
    if (at == fileName.size()) return false;
    for (; at < fileName.size(); ++at)
        if (fileName[at] < '0' || fileName[at] > '9') return false;
    return true;
}

// For size 100, a partial of 40 resumes, 100 is complete, and 0 or 150 restarts. A 0-byte partial
// of a 0-byte file counts as complete.
PartialStart ChoosePartialStart(bool exists, int64_t partialSize, int64_t size) {
    if (!exists) return PartialStart::Fresh;
    if (partialSize > 0 && partialSize < size) return PartialStart::Resume;
    if (partialSize == size) return PartialStart::Complete;
    return PartialStart::Restart;
}

} // namespace zelkor
