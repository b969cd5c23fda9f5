// An INI file held as text, read and written with the rules of the
// platform's profile functions: sections and keys match without regard to
// ASCII case, blanks around names and values are dropped, one pair of
// enclosing quotes is taken off a value, and a value is cut at 10240
// characters. The builder writes descriptors with it.
#pragma once

#include "update/ini_file.h"

namespace zelkor {

class IniText final : public IniFile {
  public:
    IniText() = default;
    explicit IniText(const Text& content) : content_(content) {}

    using IniFile::Write;
    Text Read(const Text& section, const Text& key, const Text& defaultValue) override;
    // Replaces each key's line, or adds it at the end of its section (the
    // section at the end of the text when it is new). A value that the
    // reader would change (blanks at an end, enclosing quotes) is written
    // in double quotes, so it reads back as given; a line break cannot be
    // stored and fails, and then nothing is changed.
    bool Write(const IniEntry* entries, size_t count) override;

    const Text& Content() const { return content_; }
    // Section names in file order.
    Text SectionNames() const;
    bool HasSection(const Text& section) const;

  private:
    bool Put(const Text& section, const Text& key, const Text& value);

    Text content_;
};

} // namespace zelkor
