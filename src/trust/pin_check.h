// The web installer's pin: a web installer built with a key carries the
// SHA-256 of its full installer (item 6 of the web list) and runs no other
// file; one without a pin takes any full installer with its token.
#pragma once

#include "util/text.h"

namespace zelkor {

// True when `digest` (the file's SHA-256; empty when the platform could not
// hash it) is the one `pinItem` names. A pin that is not 64 hexadecimal
// digits matches nothing: the check fails closed.
bool MatchesPin(const Text& pinItem, const Text& digest);

// Whether the web installer may run the file: always when it pins nothing,
// otherwise only when the file's digest matches. `sha256` hashes the file
// and is called only for a pin.
template <typename HashFile> bool PinAllows(const Text& pinItem, HashFile&& sha256) {
    return pinItem.empty() || MatchesPin(pinItem, sha256());
}

} // namespace zelkor
