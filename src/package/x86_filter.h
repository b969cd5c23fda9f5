// The x86 branch converter: the relative targets of the CALL and JMP
// instructions in machine code turned into absolute ones before
// compressing, so that every call of one function gives the same bytes;
// and back after decoding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelkor {

// Converts `data` in place as a whole stream that starts at position 0; the
// last four bytes are never changed. Decoding undoes encoding exactly.
void X86Encode(uint8_t* data, size_t size);
void X86Decode(uint8_t* data, size_t size);

// A Windows program or library of x86 or x64 code: the files worth the
// conversion, judged by their first bytes.
bool LooksLikeX86Image(const uint8_t* data, size_t size);

} // namespace zelkor
