/*
 * Decodes the pin from hex and compares its 32 bytes with the file's digest.
 */
#include "trust/pin_check.h"

#include "trust/publication.h"

namespace zelkor {

bool MatchesPin(const Text& pinItem, const Text& digest) {
    Text expected;
    return HexToBytes(pinItem, &expected) && expected.size() == kSha256Size && digest == expected;
}

} // namespace zelkor
