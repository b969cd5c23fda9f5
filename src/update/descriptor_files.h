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
// Built out of line: the agent opens its descriptors in many places.
class InstalledUpdateDescriptor : public InstalledDescriptor {
  public:
    InstalledUpdateDescriptor();
    explicit InstalledUpdateDescriptor(const Text& path);

  private:
    ProfileIni file_;
};

// The downloaded descriptor with the process's transient overrides.
class DownloadedUpdateDescriptor : public DownloadedDescriptor {
  public:
    DownloadedUpdateDescriptor();
    explicit DownloadedUpdateDescriptor(const Text& path);

  private:
    ProfileIni file_;
};

} // namespace zelkor
