// What every fuzz target shares: a check that stops the run loudly (the
// fuzzer and the corpus replay both report an abort as a finding), and the
// cut of one input into the parts a target needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace zelkor {
namespace fuzz {

inline std::string Bytes(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Cuts `input` at its first "\n" into the part before (returned) and the
// rest (left in `input`); without a "\n" the whole input is returned.
inline std::string TakeLine(std::string& input) {
    const size_t cut = input.find('\n');
    std::string line = input.substr(0, cut);
    input = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    return line;
}

} // namespace fuzz
} // namespace zelkor
