// Signed publications in the agent: a package that carries the publisher's
// key takes a descriptor only when it verifies, and runs or shows a file
// only when it has the SHA-256 that the descriptor signed. Every refusal is
// logged; an interactive probe also says it in a box.
#pragma once

#include <cstdint>

#include "package/publication.h"
#include "util/text.h"

namespace zelkor {

// Descriptor bytes checked before any of their keys is read (null: the
// stored descriptor, checked anew), and with `digest` the file it names
// (an empty digest: the platform could not hash it). Accepted, with the
// publication's sequence, or the refusal, logged (and, for a file, said in
// a box to an interactive probe). An agent without a key accepts all and
// leaves the sequence as it was.
PublicationVerdict CheckAgentPublication(const Text* content, const Text* digest,
                                         int64_t* sequence);

// False, logged and said as a refusal, when this agent holds a key and the
// agent an update would cut from `installer` carries none: the installed
// agent would take any publication from then on.
bool UpdateKeepsTheKey(const Text& installer);

} // namespace zelkor
