// The agent's two descriptor files in its folder, read and written through
// the platform's profile functions (Windows layer).
#pragma once

#include "update/update_descriptors.h"

namespace zelkor {

// An INI file on disk; nothing is cached.
class ProfileIni final : public IniFile {
  public:
    explicit ProfileIni(const Text& path) : path_(path) {}
    Text Read(const Text& section, const Text& key, const Text& defaultValue) override;
    bool Write(const Text& section, const Text& key, const Text& value) override;

  private:
    Text path_;
};

// Agent folder + the file names that the own package's update list gives.
Text InstalledDescriptorPath();
Text DownloadedDescriptorPath();

// The installed descriptor (by default the agent's own) as typed readers.
class InstalledUpdateDescriptor : public InstalledDescriptor {
  public:
    explicit InstalledUpdateDescriptor(const Text& path = InstalledDescriptorPath())
        : InstalledDescriptor(file_), file_(path) {}

  private:
    ProfileIni file_;
};

// The downloaded descriptor with the process's transient overrides.
class DownloadedUpdateDescriptor : public DownloadedDescriptor {
  public:
    explicit DownloadedUpdateDescriptor(const Text& path = DownloadedDescriptorPath());

  private:
    ProfileIni file_;
};

} // namespace zelkor
