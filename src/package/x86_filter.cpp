/*
 * Converts the 32-bit displacements after E8 and E9 opcodes in place, adding the address after
 * each instruction when encoding and subtracting it when decoding. Both directions share one pass
 * with a direction flag. LooksLikeX86Image checks an executable's header to decide whether a file
 * gets the pass.
 */
#include "package/x86_filter.h"

namespace zelkor {
namespace {

// The most significant byte of a displacement that stays near: 0x00 or 0xFF.
bool NearByte(uint8_t b) {
    return b == 0x00 || b == 0xFF;
}

// Which recent E8/E9 bytes (as a bit mask over the last positions) still
// allow a conversion, and which byte of the target they make suspicious.
constexpr bool kMaskAllowed[8] = {true, true, true, false, true, false, false, false};
constexpr uint32_t kMaskBit[8] = {0, 1, 2, 2, 3, 3, 3, 3};

void Convert(uint8_t* data, size_t size, bool encoding) {
    // Fewer than five bytes cannot hold an opcode and its four operand bytes. The limit below
    // stops scanning at size - 5, so the last four bytes are never read as an opcode.
    if (size < 5) return;
    uint32_t prevMask = 0;
    // Starting five bytes before zero, an opcode at position 0 gives an offset of exactly 5, so
    // the empty mask is kept.
    uint32_t prevPos = 0u - 5;
    const size_t limit = size - 5;
    for (size_t pos = 0; pos <= limit;) {
        uint8_t b = data[pos];
        if (b != 0xE8 && b != 0xE9) {
            ++pos;
            continue;
        }
        const uint32_t here = uint32_t(pos);
        const uint32_t offset = here - prevPos;
        prevPos = here;
        // A gap of more than five bytes means no recent opcode lies within reach, so the mask
        // starts clean.
        if (offset > 5) {
            prevMask = 0;
        } else {
            // The mask ages by one bit for each byte moved since the last opcode.
            for (uint32_t i = 0; i < offset; ++i) {
                prevMask &= 0x77;
                prevMask <<= 1;
            }
        }
        b = data[pos + 4];
        if (NearByte(b) && kMaskAllowed[(prevMask >> 1) & 7] && (prevMask >> 1) < 0x10) {
            uint32_t src = uint32_t(b) << 24 | uint32_t(data[pos + 3]) << 16 |
                           uint32_t(data[pos + 2]) << 8 | data[pos + 1];
            uint32_t dest;
            for (;;) {
                // With a displacement of 0x10 at position 0x100, encoding gives 0x115 and decoding
                // 0x115 at the same position gives back 0x10.
                dest = encoding ? src + (here + 5) : src - (here + 5);
                if (prevMask == 0) break;
                const uint32_t i = kMaskBit[prevMask >> 1];
                if (!NearByte(uint8_t(dest >> (24 - i * 8)))) break;
                src = dest ^ ((1u << (32 - i * 8)) - 1);
            }
            // The top byte is rebuilt from bit 24 alone: a clear bit gives 0x00 and a set bit
            // gives 0xFF, so it stays a near byte.
            data[pos + 4] = uint8_t(~(((dest >> 24) & 1) - 1));
            data[pos + 3] = uint8_t(dest >> 16);
            data[pos + 2] = uint8_t(dest >> 8);
            data[pos + 1] = uint8_t(dest);
            // A converted instruction's operand bytes are skipped, so they are never taken as
            // opcodes.
            pos += 5;
            prevMask = 0;
        } else {
            // Not converted: the next byte is tried, and this opcode is recorded in bit 0, with
            // bit 4 also set when its top operand byte was near.
            ++pos;
            prevMask |= 1;
            if (NearByte(b)) prevMask |= 0x10;
        }
    }
}

uint32_t U32At(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

void X86Encode(uint8_t* data, size_t size) {
    Convert(data, size, true);
}

void X86Decode(uint8_t* data, size_t size) {
    Convert(data, size, false);
}

bool LooksLikeX86Image(const uint8_t* data, size_t size) {
    if (size < 0x40 || data[0] != 'M' || data[1] != 'Z') return false;
    const uint32_t pe = U32At(data + 0x3C);
    // The offset must leave room for the signature and the two-byte machine field: with size
    // 0x100, pe may be at most 0xFA.
    if (pe > size - 6 || size - 6 < 0x40) return false;
    if (U32At(data + pe) != 0x00004550) return false;
    const uint32_t machine = uint32_t(data[pe + 4]) | uint32_t(data[pe + 5]) << 8;
    return machine == 0x014C || machine == 0x8664;
}

} // namespace zelkor
