// Numbers as the command line gives them: decimal, or hexadecimal after
// "0x"; the whole text must be the number.
#pragma once

#include <cstdint>
#include <string>

namespace zelkor {

bool ParseU32(const std::string& text, uint32_t* value);
bool ParseU64(const std::string& text, uint64_t* value);
// With an optional "-", within [low, high].
bool ParseI64(const std::string& text, int64_t low, int64_t high, int64_t* value);

} // namespace zelkor
