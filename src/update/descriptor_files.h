// The agent's descriptor files, read and written through the platform's
// profile functions (Windows layer).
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

// An installed descriptor file as typed readers and writers. Built out of
// line: the agent opens its descriptors in many places.
class InstalledUpdateDescriptor : public InstalledDescriptor {
  public:
    explicit InstalledUpdateDescriptor(const Text& path);

  private:
    ProfileIni file_;
};

// A downloaded descriptor file with transient overrides in force.
class DownloadedUpdateDescriptor : public DownloadedDescriptor {
  public:
    DownloadedUpdateDescriptor(const Text& path, const TransientOverrides& overrides);

  private:
    ProfileIni file_;
};

} // namespace zelkor
