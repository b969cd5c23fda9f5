#include "util/scrambler.h"

#include <windows.h>

namespace zelkor {
namespace {

// A fresh seed per call: the counter moves between any two calls.
uint8_t RandomScrambleKey() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    uint32_t seed = counter.LowPart ^ GetTickCount() ^ GetCurrentProcessId();
    seed ^= seed >> 16;
    seed *= 0x45D9F3Bu;
    seed ^= seed >> 16;
    return uint8_t(33 + seed % 90);
}

} // namespace

Text ScrambleText(const Text& text, bool scramble) {
    return ScrambleTextWithKey(text, scramble, RandomScrambleKey());
}

} // namespace zelkor
