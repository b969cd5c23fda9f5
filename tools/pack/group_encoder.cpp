/*
 * Gathers pieces of files into a solid group, cuts a group at a byte count into a front and a
 * rest, and compresses the group's content with the LZMA SDK into one length-prefixed block. Each
 * content entry is a 32-bit little-endian length of prefix plus data, a type byte marking x86
 * conversion, the prefix, then the data; Size counts these bytes as pieces are added. The block
 * holds a header (tag, content size, Adler-32 of the content, encoder properties) and then the
 * compressed stream.
 */
#include "group_encoder.h"

#include <cstdlib>
#include <utility>

#include <LzmaEnc.h>

#include "package/adler32.h"
#include "package/solid_group.h"
#include "package/x86_filter.h"

namespace zelkor {
namespace {

// The encoder's level 7 (its longer matches) with a dictionary as large as a
// group: more finds nothing a group could refer to.
constexpr int kLzmaLevel = 7;

// Adapters for the SDK's allocator interface; the first argument, the allocator itself, is
// ignored.
void* Allocate(void*, size_t size) {
    return std::malloc(size);
}
void Release(void*, void* address) {
    std::free(address);
}

void PutU32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        *out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint64_t EntrySize(const GroupPiece& piece) {
    return kGroupEntryHead + piece.prefix.size() + piece.data.size();
}

} // namespace

void SolidGroup::Add(GroupPiece piece) {
    size_ += EntrySize(piece);
    pieces_.push_back(std::move(piece));
}

SolidGroup SolidGroup::Front(uint64_t bytes) const {
    SolidGroup front;
    for (const GroupPiece& piece : pieces_) {
        const uint64_t size = EntrySize(piece);
        if (bytes >= size) {
            front.Add(piece);
            bytes -= size;
            continue;
        }
        const uint64_t head = kGroupEntryHead + piece.prefix.size();
        // Example: with an entry head of H bytes, a 10-byte prefix and bytes = H + 50, the front
        // gets the piece's first 40 data bytes; with bytes at most H + 10 the piece is left out
        // here and Back keeps it whole.
        if (bytes > head) front.Add({piece.prefix, piece.data.substr(0, bytes - head), piece.x86});
        break;
    }
    return front;
}

SolidGroup SolidGroup::Back(uint64_t bytes) const {
    SolidGroup back;
    for (const GroupPiece& piece : pieces_) {
        const uint64_t size = EntrySize(piece);
        if (bytes >= size) {
            bytes -= size;
            continue;
        }
        const uint64_t head = kGroupEntryHead + piece.prefix.size();
        if (bytes > head)
            back.Add({piece.prefix, piece.data.substr(bytes - head), piece.x86});
        else
            back.Add(piece);
        bytes = 0;
    }
    return back;
}

std::string SolidGroup::Content() const {
    std::string content;
    content.reserve(size_);
    for (const GroupPiece& piece : pieces_) {
        PutU32(&content, uint32_t(piece.prefix.size() + piece.data.size()));
        content += char(piece.x86 ? kEntryX86 : kEntryAsIs);
        content += piece.prefix;
        const size_t at = content.size();
        content += piece.data;
        // Converted in the copy, so the piece keeps its raw data while the checksum and the
        // compressor see the converted bytes.
        if (piece.x86) X86Encode(reinterpret_cast<uint8_t*>(&content[at]), piece.data.size());
    }
    return content;
}

bool EncodeGroupBlock(const SolidGroup& group, std::string* block, std::string* error) {
    return EncodeGroupContent(group.Content(), block, error);
}

bool EncodeGroupContent(const std::string& content, std::string* block, std::string* error) {
    if (content.size() > kMaxGroupContent) {
        *error = "a solid group larger than a reader takes";
        return false;
    }
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = kLzmaLevel;
    props.dictSize = kMaxGroupContent;
    props.reduceSize = uint32_t(content.size());
    props.numThreads = 1;
    const uint64_t bound = GroupPackedBound(content.size());
    // Room for the header ahead of the stream; packedSize caps what LzmaEncode may write, and a
    // stream that does not fit makes it return an error.
    std::string packed(kGroupHeaderSize + bound, '\0');
    SizeT packedSize = bound;
    SizeT propsSize = LZMA_PROPS_SIZE;
    ISzAlloc alloc = {&Allocate, &Release};
    const Byte* src = reinterpret_cast<const Byte*>(content.data());
    // No end marker is written (the 0), so a reader relies on the content size kept in the header;
    // the encoder's properties go to offset 12 of that header.
    const SRes result = LzmaEncode(
        reinterpret_cast<Byte*>(&packed[kGroupHeaderSize]), &packedSize, src, content.size(),
        &props, reinterpret_cast<Byte*>(&packed[12]), &propsSize, 0, nullptr, &alloc, &alloc);
    if (result != SZ_OK || propsSize != LZMA_PROPS_SIZE) {
        *error = "the LZMA encoder failed (" + std::to_string(result) + ")";
        return false;
    }
    packed.resize(kGroupHeaderSize + packedSize);
    std::string head(kGroupTag, sizeof kGroupTag);
    PutU32(&head, uint32_t(content.size()));
    // Adler-32 starting from 1, its standard initial value, over the content as it was before
    // compression.
    PutU32(&head, Adler32(1, reinterpret_cast<const uint8_t*>(content.data()), content.size()));
    packed.replace(0, head.size(), head);
    block->clear();
    PutU32(block, uint32_t(packed.size()));
    *block += packed;
    return true;
}

} // namespace zelkor
