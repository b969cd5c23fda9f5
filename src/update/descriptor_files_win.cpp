#include "update/descriptor_files.h"

#include "util/ini_registry.h"

namespace zelkor {

Text ProfileIni::Read(const Text& section, const Text& key, const Text& defaultValue) {
    return IniReadText(path_, section, key, defaultValue);
}

bool ProfileIni::Write(const Text& section, const Text& key, const Text& value) {
    return IniWriteText(path_, section, key, value);
}

InstalledUpdateDescriptor::InstalledUpdateDescriptor(const Text& path)
    : InstalledDescriptor(file_), file_(path) {}

DownloadedUpdateDescriptor::DownloadedUpdateDescriptor(const Text& path,
                                                       const TransientOverrides& overrides)
    : DownloadedDescriptor(file_, overrides), file_(path) {}

} // namespace zelkor
