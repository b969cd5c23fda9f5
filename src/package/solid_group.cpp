/*
 * Carries a solid group from its packed block to checked content: ReadGroup fills job.packed, then
 * DecodeGroup bounds the sizes and LZMA properties, decodes, compares the Adler-32 and walks every
 * entry's frame once, undoing the x86 conversion in place. NextGroupEntry then steps through that
 * content without checks. Every failure clears the content and sets job.problem through Fail.
 */
#include "package/solid_group.h"

#include <cstdlib>
#include <cstring>

#include <LzmaDec.h>

#include "package/adler32.h"
#include "package/x86_filter.h"

namespace zelkor {
namespace {

// LZMA props: lc + lp above this would take megabytes of state per group.
constexpr unsigned kMostLiteralBits = 4;

void* Allocate(void*, size_t size) {
    return std::malloc(size);
}
void Release(void*, void* address) {
    std::free(address);
}

uint32_t U32At(const char* p) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

bool Fail(GroupJob& job, const char* why) {
    job.problem = FillText("% (a solid group) %", BlockAt(job.offset), Text(why));
    job.content.clear();
    return false;
}

} // namespace

bool IsGroupBlock(const BlockFrame& frame) {
    return frame.tagged && frame.Compressed() && frame.size >= kGroupHeaderSize;
}

bool ReadGroup(ByteSource& source, const BlockFrame& frame, GroupJob& job, BlockContentSink& pace) {
    job.offset = frame.offset;
    job.problem.clear();
    // Refused unread, so a forged length cannot grow job.packed beyond any group.
    if (frame.size > kMaxGroupBlock) return Fail(job, "is larger than any group");
    return ReadBlockBytes(source, frame, &job.packed, pace, &job.problem);
}

bool DecodeGroup(GroupJob& job) {
    const Text& packed = job.packed;
    if (packed.size() < kGroupHeaderSize) return Fail(job, "is cut short");
    const uint32_t size = U32At(packed.data() + 4);
    const unsigned char props = static_cast<unsigned char>(packed[12]);
    if (size > kMaxGroupContent) return Fail(job, "holds more than any group");
    // The check above leaves at least the header. 8 MiB of content allows at most 8 MiB + 1 MiB +
    // 4096 packed bytes.
    if (packed.size() - kGroupHeaderSize > GroupPackedBound(size))
        return Fail(job, "is larger than its content allows");
    // The byte is (pb * 5 + lp) * 9 + lc: 93 gives lc 3, lp 0, pb 2, and lc + lp is 3.
    if (props >= 9 * 5 * 5 || props % 9 + props / 9 % 5 > kMostLiteralBits)
        return Fail(job, "has LZMA properties outside the format");
    // As the packed bytes (ReadBlockBytes): grown from nothing.
    if (job.content.capacity() < size) {
        // Freed before growing, so resize copies no old bytes into the new buffer.
        job.content.clear();
        job.content.shrink_to_fit();
    }
    job.content.resize(size);
    SizeT produced = size;
    SizeT taken = packed.size() - kGroupHeaderSize;
    ELzmaStatus status;
    ISzAlloc alloc = {&Allocate, &Release};
    const SRes result = LzmaDecode(reinterpret_cast<Byte*>(&job.content[0]), &produced,
                                   reinterpret_cast<const Byte*>(packed.data()) + kGroupHeaderSize,
                                   &taken, reinterpret_cast<const Byte*>(packed.data()) + 12,
                                   LZMA_PROPS_SIZE, LZMA_FINISH_END, &status, &alloc);
    // Decoding must yield exactly the header's size; a stream that needs more input is refused.
    if (result != SZ_OK || produced != size || status == LZMA_STATUS_NEEDS_MORE_INPUT)
        return Fail(job, "does not decode");
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(job.content.data());
    // Taken before the x86 entries are converted back.
    if (Adler32(1, bytes, size) != U32At(packed.data() + 8))
        return Fail(job, "fails its check value");
    // Every entry's frame, before anything is converted or written.
    for (size_t at = 0; at < size;) {
        if (size - at < kGroupEntryHead) return Fail(job, "has an entry cut short");
        const uint32_t entry = U32At(job.content.data() + at);
        const uint8_t form = bytes[at + 4];
        at += kGroupEntryHead;
        // Compared as entry > size - at so a huge entry cannot wrap the sum past the check.
        if (entry > size - at || form > kEntryX86) return Fail(job, "has an entry out of frame");
        if (form == kEntryX86) {
            char* start = &job.content[at];
            const char* nul = static_cast<const char*>(std::memchr(start, '\0', entry));
            if (!nul) return Fail(job, "has a converted entry without a header");
            // Only bytes after the header's NUL were converted: a NUL at offset 5 in a 100-byte
            // entry leaves 94 to decode.
            const size_t header = size_t(nul - start) + 1;
            X86Decode(reinterpret_cast<uint8_t*>(start) + header, entry - header);
        }
        at += entry;
    }
    return true;
}

bool NextGroupEntry(const Text& content, size_t* at, const char** bytes, size_t* size) {
    // No framing checks: only content DecodeGroup accepted may be walked.
    if (*at >= content.size()) return false;
    *size = U32At(content.data() + *at);
    *bytes = content.data() + *at + kGroupEntryHead;
    *at += kGroupEntryHead + *size;
    return true;
}

} // namespace zelkor
