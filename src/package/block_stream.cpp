/*
 * Locates length-prefixed blocks in a ByteSource and delivers their content in bounded pieces.
 * ReadBlockFrame decodes one prefix into a BlockFrame. StreamBlockContent then reads the block
 * through ReadPieces: stored bytes go straight to the sink, and a zlib block is fed through
 * ZlibInflater and ToSink. ReadBlockBytes instead gathers a block's stored bytes whole.
 * HeaderSplitter is a sink that splits the content at its first NUL into a header and the data
 * after it.
 */
#include "package/block_stream.h"

#include <cstring>

#include "package/solid_group.h"
#include "package/trailer.h"
#include "package/zlib_inflate.h"

namespace zelkor {
namespace {

// Passes inflated bytes to the block's sink.
class ToSink : public InflateOutput {
  public:
    explicit ToSink(BlockContentSink& sink) : sink_(sink) {}
    // Hands the sink's answer back to the inflater.
    bool Inflated(const char* bytes, size_t count) override { return sink_.Content(bytes, count); }

  private:
    BlockContentSink& sink_;
};

} // namespace

Text BlockAt(uint64_t offset) {
    return "the block at offset " + UIntToText(offset);
}

bool ReadBlockFrame(ByteSource& source, uint64_t offset, uint64_t end, BlockFrame* frame,
                    Text* problem) {
    // Room for the four length bytes plus the group tag, so both come from one read.
    unsigned char head[4 + sizeof kGroupTag];
    const uint64_t room = end >= offset ? end - offset : 0;
    // Near the end of the volume fewer bytes are asked for; fewer than 4 means the prefix itself
    // is missing.
    const uint32_t want = room < sizeof head ? uint32_t(room) : uint32_t(sizeof head);
    const uint32_t got = want >= 4 ? source.ReadAt(offset, head, want) : 0;
    if (got < 4) {
        *problem = FillText("the block length at offset % cannot be read", UIntToText(offset));
        return false;
    }
    // The length is little-endian. Bytes 10 00 00 00 give 16, a zlib block of 16 bytes; F0 FF FF
    // FF give -16, a stored block of 16 bytes.
    const uint32_t raw = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 |
                         uint32_t(head[3]) << 24;
    const int32_t length = int32_t(raw);
    // The magnitude of -2^31 needs the unsigned negation.
    const uint32_t size = length < 0 ? 0u - raw : raw;
    // Reaching here means got >= 4, so end - offset >= 4 and this subtraction cannot wrap.
    if (size > end - offset - 4) {
        *problem = FillText("% (length %) runs past the end of its volume", BlockAt(offset),
                            IntToText(length));
        return false;
    }
    frame->offset = offset;
    frame->length = length;
    frame->size = size;
    // For offset 100 and size 16, the next block starts at 120.
    frame->next = offset + 4 + size;
    // A block too short to hold the tag reads fewer bytes and is never marked tagged.
    frame->tagged = got == sizeof head && std::memcmp(head + 4, kGroupTag, sizeof kGroupTag) == 0;
    return true;
}

namespace {

// Reads the block's bytes piece by piece and gives each to `consume`.
template <typename Consume>
bool ReadPieces(ByteSource& source, const BlockFrame& frame, BlockContentSink& sink, Text* problem,
                Consume consume) {
    // One buffer of at most kBlockReadPiece bytes is reused for every piece. A 150000-byte block
    // is read as 65536, 65536 and 18928 bytes.
    Text piece(frame.size < kBlockReadPiece ? frame.size : kBlockReadPiece, '\0');
    uint64_t at = frame.offset + 4;
    uint32_t left = frame.size;
    while (left > 0) {
        const uint32_t want = left < kBlockReadPiece ? left : kBlockReadPiece;
        const uint32_t got = source.ReadAt(at, &piece[0], want);
        // Called before the length check, so the sink also gets its turn after a short read.
        sink.PieceRead();
        if (got != want) {
            *problem = BlockAt(frame.offset) + " cannot be read whole";
            return false;
        }
        at += got;
        left -= got;
        // A false from consume stops the loop without setting `problem`.
        if (!consume(piece.data(), got)) return false;
    }
    return true;
}

} // namespace

bool StreamBlockContent(ByteSource& source, const BlockFrame& frame, BlockContentSink& sink,
                        Text* problem) {
    // Stored blocks (length 0 or below) go to the sink exactly as read.
    if (!frame.Compressed()) {
        return ReadPieces(source, frame, sink, problem, [&sink](const char* bytes, uint32_t n) {
            return sink.Content(bytes, n);
        });
    }
    ZlibInflater inflater;
    ToSink toSink(sink);
    const bool read = ReadPieces(source, frame, sink, problem,
                                 [&inflater, &toSink](const char* bytes, uint32_t n) {
                                     return inflater.Feed(bytes, n, toSink);
                                 });
    // Success needs every piece read and the stream ended. Here only an inflate error sets
    // `problem`: a short read has already set it, and a stopped sink leaves it empty.
    if (read && inflater.Finish()) return true;
    if (inflater.Failed())
        *problem = FillText("% does not inflate: %", BlockAt(frame.offset), inflater.ErrorText());
    return false;
}

bool ReadBlockBytes(ByteSource& source, const BlockFrame& frame, Text* bytes,
                    BlockContentSink& pace, Text* problem) {
    bytes->clear();
    // Grown from nothing, the buffer takes what is asked, not twice its old
    // size: memory stays what the block needs.
    if (bytes->capacity() < frame.size) bytes->shrink_to_fit();
    // Reserving the exact size first keeps the appends below from reallocating.
    bytes->reserve(frame.size);
    // Only `pace` gets PieceRead; the bytes go into `bytes`, never to its Content.
    return ReadPieces(source, frame, pace, problem, [bytes](const char* piece, uint32_t n) {
        bytes->append(piece, n);
        return true;
    });
}

bool HeaderSplitter::Content(const char* bytes, size_t count) {
    // After the NUL every byte is data.
    if (seen_) return Data(bytes, count);
    const char* nul = static_cast<const char*>(std::memchr(bytes, '\0', count));
    const size_t headerPart = nul ? size_t(nul - bytes) : count;
    if (!tooLong_) {
        // Once the header passes kMaxBlockHeader it is dropped and later header bytes are ignored,
        // but the NUL is still looked for.
        if (header_.size() + headerPart > kMaxBlockHeader) {
            tooLong_ = true;
            header_.clear();
        } else {
            header_.append(bytes, headerPart);
        }
    }
    // A piece without a NUL is all header and reading goes on; HeaderSeen stays false if no NUL
    // ever comes.
    if (!nul) return true;
    seen_ = true;
    // A header that was too long stops the reading at its NUL, and Header is never called.
    if (tooLong_) return false;
    if (!Header(header_)) return false;
    // For a piece "abc\0xyz", the header is "abc" and Data gets "xyz"; a NUL at the piece's end
    // sends no empty Data.
    const size_t rest = count - headerPart - 1;
    return rest == 0 || Data(nul + 1, rest);
}

} // namespace zelkor
