// The platform's error messages as the program shows them.
#pragma once

#include <cstdint>

#include "util/text.h"

namespace zelkor {

// The platform's message for `code` (without its trailing line break), or a
// fixed English text for codes with the high bit set.
Text ErrorTextFor(uint32_t code, const Text& platformText);
// The text without the full stops and blanks that end it.
Text WithoutClosingStop(const Text& text);

// Windows layer: ErrorTextFor the last error; the platform's own message
// for `code`, as it gives it.
Text LastErrorText();
Text SystemMessage(uint32_t code);

} // namespace zelkor
