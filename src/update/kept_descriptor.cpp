/*
 * Names the last good copy and picks the text to read: the file's own, unless only the copy holds
 * the section.
 */
#include "update/kept_descriptor.h"

#include "update/ini_text.h"

namespace zelkor {

Text LastGoodCopyPath(const Text& path) {
    return path + ".bak";
}

const Text& UsableDescriptorText(const Text& file, const Text& lastGood, const Text& section) {
    if (IniText(file).HasSection(section) || !IniText(lastGood).HasSection(section)) return file;
    return lastGood;
}

} // namespace zelkor
