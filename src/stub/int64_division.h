// 64-bit division from 32-bit operations only, for the stub's replacements
// of libgcc's division helpers (src/stub/cxx_runtime_win.cpp): libgcc brings
// six separate copies of its divider, some 3 KB, for a few calls that format
// numbers and size download chunks.
#pragma once

#include <cstdint>

namespace zelkor {

// Quotient and remainder of `n / d`. A zero divisor gives all ones and `n`,
// where the processor would fault.
std::uint64_t DivideU64(std::uint64_t n, std::uint64_t d, std::uint64_t* remainder);
// Truncating, as C++ divides: the remainder takes the sign of `n`.
std::int64_t DivideS64(std::int64_t n, std::int64_t d, std::int64_t* remainder);

} // namespace zelkor
