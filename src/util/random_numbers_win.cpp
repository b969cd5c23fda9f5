#include "util/random_numbers.h"

#include <windows.h>

#include "util/system_library.h"

namespace zelkor {

Text RandomIntText(int64_t low, int64_t high) {
    // Reseeded from the clock on every call; the counter moves between calls.
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    const uint64_t seed =
        uint64_t(counter.QuadPart) ^ (uint64_t(GetTickCount()) << 32) ^ GetCurrentProcessId();
    return RandomIntTextFrom(MixRandomBits(seed), low, high);
}

uint64_t SystemRandomBits() {
    using GenRandomCall = BOOLEAN(WINAPI*)(PVOID, ULONG);
    // RtlGenRandom, exported under this name only.
    const auto genRandom =
        reinterpret_cast<GenRandomCall>(GetProcFromLibrary(kAdvapi32Name, "SystemFunction036"));
    // Systems without it have no other users to guess the names either.
    uint64_t bits = uint64_t(GetCurrentProcessId()) << 32 | GetTickCount();
    if (genRandom) genRandom(&bits, sizeof bits);
    return bits;
}

} // namespace zelkor
