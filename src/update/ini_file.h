// One INI file as the descriptors see it: values read as text with a
// default, values written as text. The agent's installed descriptor is
// written whole, the downloaded one is read through the profile
// functions; the builder and the tests use text in memory.
#pragma once

#include <cstddef>

#include "util/text.h"

namespace zelkor {

// Longest value a read returns, as the profile functions' buffer allows.
constexpr size_t kIniValueLimit = 10240;

struct IniEntry {
    const char* section;
    const char* key;
    Text value;
};

class IniFile {
  public:
    virtual Text Read(const Text& section, const Text& key, const Text& defaultValue) = 0;
    // The entries together: a file that holds some of them and not the
    // others is never left behind by an implementation that can avoid it.
    virtual bool Write(const IniEntry* entries, size_t count) = 0;
    bool Write(const Text& section, const Text& key, const Text& value) {
        const IniEntry entry{section.c_str(), key.c_str(), value};
        return Write(&entry, 1);
    }

  protected:
    ~IniFile() = default;
};

} // namespace zelkor
