// The scrambler that hides token files and texts from a casual reader: a
// marker, the key byte, then each byte mixed with its position and the key.
#pragma once

#include <cstdint>

#include "util/text.h"

namespace zelkor {

inline constexpr char kScrambleMarker[] = "Scrambled=01";
// The scrambler with its key given; `key` is used only when scrambling.
Text ScrambleTextWithKey(const Text& text, bool scramble, uint8_t key);

// Windows layer: scrambles with a fresh random key from 33 to 122, or
// unscrambles.
Text ScrambleText(const Text& text, bool scramble);

} // namespace zelkor
