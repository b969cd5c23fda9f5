// Replacing a file so that a reader, or the next start after a crash, finds
// either its old bytes or its new ones and never a part of them.
#pragma once

#include "util/text.h"

namespace zelkor {

// Windows layer. The data goes to "<path>.new" beside the file, is flushed
// to the disk and then takes the file's place in one move, written through.
// False, with the file as it was, when any step fails.
bool WriteFileWhole(const Text& path, const Text& data);

} // namespace zelkor
