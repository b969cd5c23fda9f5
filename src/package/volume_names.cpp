/*
 * Derives volume file names from the first volume's path by removing or adding a ".001" suffix.
 */
#include "package/volume_names.h"

namespace zelkor {

Text VolumeBaseName(const Text& firstVolume) {
    // "setup.exe.001" gives "setup.exe"; a name without the suffix comes back whole.
    if (EndsWith(".001", firstVolume, false)) return firstVolume.substr(0, firstVolume.size() - 4);
    return firstVolume;
}

Text VolumeFileName(const Text& baseName, int number) {
    return FillText("%.%", baseName, PadLeft(IntToText(number), 3, '0'));
}

Text SpannedFirstVolume(const Text& installerPath) {
    return installerPath + ".001";
}

} // namespace zelkor
