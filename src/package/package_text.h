// Texts and names as a package stores them: UTF-8 when its trailer says so,
// else in the ANSI code page of the system that runs it, as every package
// made before UTF-8 was.
#pragma once

#include "package/trailer.h"
#include "util/text.h"

namespace zelkor {

bool StoresUtf8Texts(const TrailerRecord& record);

// How a reader takes the stored texts: zelkor-pack works in the package's
// own bytes (none), the stub in program texts (ProgramTextOfPackage).
using StoredTextReader = Text (*)(const Text& stored, bool utf8);
Text ReadStoredText(StoredTextReader reader, const Text& stored, const TrailerRecord& record);

// Windows layer: a stored text as a program text.
Text ProgramTextOfPackage(const Text& stored, bool utf8);

} // namespace zelkor
