// The installed descriptor is kept whole: every change rewrites the whole
// file in one move and leaves the same text beside it as the last good
// copy. A file found empty, missing or without its main section (cut
// short by a writer that rewrites in place, as the profile functions do)
// is read, and changed, from that copy instead, so that a kill at the
// wrong moment never costs the version, the folders or the texts.
#pragma once

#include "util/text.h"

namespace zelkor {

// "Editor.original" keeps its last good copy as "Editor.original.bak".
Text LastGoodCopyPath(const Text& path);

// The text that holds the descriptor: the file's own while it has the
// section, else the last good copy's when that has it, else the file's.
const Text& UsableDescriptorText(const Text& file, const Text& lastGood, const Text& section);

} // namespace zelkor
