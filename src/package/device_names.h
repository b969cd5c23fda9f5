// Names that the platform reads as devices rather than files.
#pragma once

#include "util/text.h"

namespace zelkor {

// True when a segment of the stored name (split at "\" or "/") is a
// device name: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-COM9 or
// LPT1-LPT9 (also with the superscript digits 1 to 3), in any case, with
// or without an extension, with or without trailing blanks. Writing to
// such a name reaches the device, whatever folder precedes it.
bool NameHasDeviceSegment(const Text& name);

} // namespace zelkor
