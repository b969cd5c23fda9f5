#include "update/descriptor_files.h"

#include "update/ini_text.h"
#include "update/kept_descriptor.h"
#include "util/file_helpers.h"
#include "util/ini_registry.h"
#include "util/text_file.h"
#include "util/whole_file.h"

namespace zelkor {
namespace {

// Far above any descriptor: of a larger file only this much is read.
constexpr int64_t kLargestDescriptor = 1 << 20;

} // namespace

// Read whole, with the profile functions' rules: those functions take a
// file in UTF-8 for one in the ANSI code page.
Text ProfileIni::Read(const Text& section, const Text& key, const Text& defaultValue) {
    return IniText(TextOfFile(ReadFileText(path_, kLargestDescriptor, 0)))
        .Read(section, key, defaultValue);
}

bool ProfileIni::Write(const IniEntry* entries, size_t count) {
    bool written = true;
    for (size_t i = 0; i < count; ++i)
        written =
            IniWriteText(path_, entries[i].section, entries[i].key, entries[i].value) && written;
    return written;
}

Text KeptIniFile::Load() const {
    const Text file = ReadFileText(path_, kLargestDescriptor, 0);
    return UsableDescriptorText(file, ReadFileText(LastGoodCopyPath(path_), kLargestDescriptor, 0),
                                section_);
}

// Written as it was read, mark and all: the agent writes numbers only.
Text KeptIniFile::Read(const Text& section, const Text& key, const Text& defaultValue) {
    return IniText(TextOfFile(Load())).Read(section, key, defaultValue);
}

bool KeptIniFile::Write(const IniEntry* entries, size_t count) {
    IniText text(Load());
    if (!text.Write(entries, count) || !WriteFileWhole(path_, text.Content())) return false;
    // The copy follows only a file that is whole on the disk.
    WriteFileWhole(LastGoodCopyPath(path_), text.Content());
    return true;
}

InstalledUpdateDescriptor::InstalledUpdateDescriptor(const Text& path)
    : InstalledDescriptor(file_), file_(path, kInstalledSection) {}

DownloadedUpdateDescriptor::DownloadedUpdateDescriptor(const Text& path,
                                                       const TransientOverrides& overrides)
    : DownloadedDescriptor(file_, overrides), file_(path) {}

} // namespace zelkor
