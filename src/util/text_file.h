// Text files of the agent (descriptors, inform pages) in the program's
// texts: UTF-8 where they begin with its byte-order mark, so that they read
// the same on every system; else in the system's ANSI code page, as files
// written before UTF-8 are.
#pragma once

#include "util/text.h"

namespace zelkor {

extern const char kUtf8Mark[];

bool HasUtf8Mark(const Text& bytes);

Text TextOfFile(const Text& bytes);

} // namespace zelkor
