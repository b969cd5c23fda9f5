// Signed publications in the agent: a package that carries the publisher's
// key takes a descriptor only when it verifies, and runs or shows a file
// only when it has the SHA-256 that the descriptor signed. Every refusal is
// logged; an interactive probe also hears of a refused file in a box.
#pragma once

#include <cstdint>

#include "trust/publication.h"
#include "util/text.h"

namespace zelkor {

// A downloaded descriptor's bytes, before any of their keys is read.
PublicationVerdict CheckDownloadedDescriptor(const Text& content);
// A downloaded installer or inform page by its SHA-256 (`digest`; empty:
// the platform could not hash it) against the stored descriptor, checked
// anew; `sequence` gets the publication's sequence (left alone by an agent
// without a key, which takes every file).
PublicationVerdict CheckDownloadedFile(const Text& digest, int64_t& sequence);

// False, logged and said as a refusal, when this agent holds a key and the
// agent an update would cut from `installer` carries none: the installed
// agent would take any publication from then on.
bool UpdateKeepsTheKey(const Text& installer);

} // namespace zelkor
