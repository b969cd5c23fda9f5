// Texts inside the program are UTF-8 where Windows has the wide functions
// (the NT family), so that names in any script survive; where it has not
// (the 95 family, whose wide functions are stubs) they stay in the ANSI code
// page as before. The Win32 edges convert: a text goes out as SystemText and
// comes back through TextFromWide.
#pragma once

#include "util/text.h"

namespace zelkor {

bool UsesWideCalls();

// The code page of the program's texts: UTF-8 (65001) or the ANSI one (0).
unsigned InternalCodePage();

// A text in `codePage` (0: the system's ANSI code page) as a program text.
Text TextFromCodePage(const Text& text, unsigned codePage);

// UTF-16 units (a null-terminated string when `count` is negative) as a
// program text.
Text TextFromWide(const wchar_t* units, int count = -1);

// The units before the first null.
int WideLength(const wchar_t* units);

// UTF-16 units of a program text, stored in a Text (no wide string type in
// the stub); `Units()` is null-terminated.
class WideText {
  public:
    explicit WideText(const Text& text);
    const wchar_t* Units() const { return reinterpret_cast<const wchar_t*>(units_.c_str()); }
    operator const wchar_t*() const { return Units(); }

  private:
    Text units_;
};

// A text as the function PickCall chose takes it: its UTF-16 units for the
// wide function, the text itself for the ANSI one.
class SystemText {
  public:
    explicit SystemText(const Text& text);
    SystemText(const SystemText&) = delete;
    SystemText& operator=(const SystemText&) = delete;
    operator const char*() const { return pointer_; }

  private:
    Text units_;
    const char* pointer_;
};

// The wide function where Windows has it, else its ANSI twin. The two take
// the same arguments but for the type of their texts, which SystemText gives
// in the form the chosen one reads.
template <typename Ansi, typename Wide> Ansi PickCall(Ansi ansi, Wide wide) {
    return UsesWideCalls() ? reinterpret_cast<Ansi>(reinterpret_cast<void*>(wide)) : ansi;
}

} // namespace zelkor
