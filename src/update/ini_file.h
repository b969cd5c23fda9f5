// One INI file as the descriptors see it: values read as text with a
// default, values written as text. The Windows layer goes through the
// profile functions; the builder and the tests use text in memory.
#pragma once

#include "util/text.h"

namespace zelkor {

// Longest value a read returns, as the profile functions' buffer allows.
constexpr size_t kIniValueLimit = 10240;

class IniFile {
  public:
    virtual Text Read(const Text& section, const Text& key, const Text& defaultValue) = 0;
    virtual bool Write(const Text& section, const Text& key, const Text& value) = 0;

  protected:
    ~IniFile() = default;
};

} // namespace zelkor
