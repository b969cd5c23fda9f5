#include "update/descriptor_files.h"

#include <windows.h>

#include "update/agent_clock.h"
#include "update/agent_state.h"
#include "util/ini_registry.h"
#include "util/value_helpers.h"

namespace zelkor {

Text ProfileIni::Read(const Text& section, const Text& key, const Text& defaultValue) {
    return IniReadText(path_, section, key, defaultValue);
}

bool ProfileIni::Write(const Text& section, const Text& key, const Text& value) {
    return IniWriteText(path_, section, key, value);
}

Text InstalledDescriptorPath() {
    return ProgramDir(true) + Agent().installedDescriptorName;
}

Text DownloadedDescriptorPath() {
    return ProgramDir(true) + Agent().downloadedDescriptorName;
}

InstalledUpdateDescriptor::InstalledUpdateDescriptor()
    : InstalledUpdateDescriptor(InstalledDescriptorPath()) {}

InstalledUpdateDescriptor::InstalledUpdateDescriptor(const Text& path)
    : InstalledDescriptor(file_), file_(path) {}

DownloadedUpdateDescriptor::DownloadedUpdateDescriptor()
    : DownloadedUpdateDescriptor(DownloadedDescriptorPath()) {}

DownloadedUpdateDescriptor::DownloadedUpdateDescriptor(const Text& path)
    : DownloadedDescriptor(file_, Agent().overrides), file_(path) {}

LocalDateTime LocalNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LocalDateTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

int64_t AgentNow() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    const LocalDateTime when{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    return AgentClockOf(when, now.wMilliseconds);
}

} // namespace zelkor
