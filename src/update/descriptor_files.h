// The agent's descriptor files (Windows layer): the downloaded one read
// through the platform's profile functions, the installed one kept whole.
#pragma once

#include "update/update_descriptors.h"

namespace zelkor {

// An INI file on disk; nothing is cached.
class ProfileIni final : public IniFile {
  public:
    using IniFile::Write;
    explicit ProfileIni(const Text& path) : path_(path) {}
    Text Read(const Text& section, const Text& key, const Text& defaultValue) override;
    // Key by key, each a rewrite of the file in place.
    bool Write(const IniEntry* entries, size_t count) override;

  private:
    Text path_;
};

// An INI file on disk that each write rewrites whole, with its last good
// copy beside it (update/kept_descriptor.h); `section` is the one that a
// good file holds. Read with the rules of the profile functions; nothing
// is cached.
class KeptIniFile final : public IniFile {
  public:
    using IniFile::Write;
    KeptIniFile(const Text& path, const Text& section) : path_(path), section_(section) {}
    Text Read(const Text& section, const Text& key, const Text& defaultValue) override;
    bool Write(const IniEntry* entries, size_t count) override;

  private:
    Text Load() const;

    Text path_;
    Text section_;
};

// An installed descriptor file as typed readers and writers. Built out of
// line: the agent opens its descriptors in many places.
class InstalledUpdateDescriptor : public InstalledDescriptor {
  public:
    explicit InstalledUpdateDescriptor(const Text& path);

  private:
    KeptIniFile file_;
};

// A downloaded descriptor file with transient overrides in force.
class DownloadedUpdateDescriptor : public DownloadedDescriptor {
  public:
    DownloadedUpdateDescriptor(const Text& path, const TransientOverrides& overrides);

  private:
    ProfileIni file_;
};

} // namespace zelkor
