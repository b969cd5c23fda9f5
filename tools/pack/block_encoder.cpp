/*
 * Encodes one block into a ByteSink as four little-endian length bytes followed by the content,
 * either as a zlib stream or stored as it is. Write puts down a zero length, then feeds the header
 * prefix and the file in 1 MiB pieces through Feed, which drains deflate's output into the sink
 * 256 KiB at a time and counts it. If the stream ends within its limit, the length at the block's
 * start is patched. If the stream passes the limit, the sink is cut back to that start, and in the
 * Smaller form the content is written stored with a negative length.
 */
#include "block_encoder.h"

#include "package/block_stream.h"
#include "util/lists.h"

namespace zelkor {
namespace {

constexpr size_t kReadPiece = 1 << 20;
constexpr size_t kOutputWindow = 1 << 18;

// The low byte comes first: 0x01020304 gives the bytes 04 03 02 01.
std::string LengthBytes(uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

} // namespace

bool MakeBlockHeader(const std::string& storedName, uint32_t dosDateTime, std::string* header,
                     std::string* error) {
    std::string list;
    if (!ListSetItem(list, 0, storedName) || !ListSetItem(list, 1, UIntToText(dosDateTime))) {
        *error = "no list delimiter is free for the name " + storedName;
        return false;
    }
    if (list.size() >= kMaxBlockHeader) {
        *error = "the name " + storedName.substr(0, 60) + "... is too long";
        return false;
    }
    *header = list;
    return true;
}

// For 1048576 bytes of content, the Zlib bound is 4 + 1048576 + 256 + 64 + 0 + 13 = 1048913, while
// the Smaller bound is 1048580, since a stream that is not smaller gives way to the stored
// content.
uint64_t BlockBound(uint64_t contentSize, BlockForm form) {
    if (form == BlockForm::Smaller) return 4 + contentSize;
    // zlib's own bound for a stream at any level, its header and check
    // value included.
    return 4 + contentSize + (contentSize >> 12) + (contentSize >> 14) + (contentSize >> 25) + 13;
}

BlockEncoder::BlockEncoder(int level, BlockForm form)
    : form_(form), input_(kReadPiece), output_(kOutputWindow) {
    ready_ = deflateInit(&stream_, level) == Z_OK;
}

BlockEncoder::~BlockEncoder() {
    if (ready_) deflateEnd(&stream_);
}

BlockEncoder::Step BlockEncoder::Feed(ByteSink& sink, const char* bytes, size_t count, int flush,
                                      uint64_t limit, uint64_t* produced) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    stream_.avail_in = static_cast<uInt>(count);
    for (;;) {
        stream_.next_out = reinterpret_cast<Bytef*>(output_.data());
        stream_.avail_out = static_cast<uInt>(output_.size());
        const int result = deflate(&stream_, flush);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return Step::Failed;
        const size_t made = output_.size() - stream_.avail_out;
        *produced += made;
        // The count is checked before the bytes are written, so output past the limit never
        // reaches the sink.
        if (*produced > limit) return Step::GaveUp;
        if (made > 0 && !sink.Write(output_.data(), made)) return Step::Failed;
        if (result == Z_STREAM_END) return Step::Going;
        // All input taken and zlib holds nothing more back.
        if (stream_.avail_in == 0 && stream_.avail_out != 0) {
            if (flush != Z_FINISH) return Step::Going;
            // With Z_FINISH the loop runs until Z_STREAM_END, and a round that gives no output
            // would otherwise repeat forever.
            if (made == 0) return Step::Failed; // finishing, yet no progress
        }
    }
}

bool BlockEncoder::ReadPiece(const BlockContent& content, uint64_t at, size_t count) {
    return content.source &&
           content.source->ReadAt(content.offset + at, input_.data(), uint32_t(count)) == count;
}

bool BlockEncoder::WriteStored(ByteSink& sink, const BlockContent& content, std::string* error) {
    const uint64_t contentSize = content.prefix.size() + content.count;
    // Subtracting the size from 0u gives its negative in 32 bits: 10 bytes of content get the
    // length 0xFFFFFFF6, which is -10 as a signed value.
    if (!sink.Write(LengthBytes(0u - uint32_t(contentSize))) || !sink.Write(content.prefix)) {
        *error = sink.Error();
        return false;
    }
    for (uint64_t at = 0; at < content.count;) {
        const size_t piece =
            size_t(content.count - at < kReadPiece ? content.count - at : kReadPiece);
        if (!ReadPiece(content, at, piece)) {
            *error = "cannot read";
            return false;
        }
        if (!sink.Write(input_.data(), piece)) {
            *error = sink.Error();
            return false;
        }
        at += piece;
    }
    return true;
}

BlockResult BlockEncoder::Write(ByteSink& sink, const BlockContent& content, uint64_t room,
                                std::string* error) {
    const uint64_t contentSize = content.prefix.size() + content.count;
    const uint64_t start = sink.Size();
    const bool storedAllowed = form_ == BlockForm::Smaller;
    if (room < 5) return BlockResult::TooLarge;
    // The stream is given up once it no longer fits, or once it is no
    // smaller than the content it would replace.
    uint64_t limit = room - 4;
    // In the Smaller form the stream must be strictly smaller than the content: 100 bytes of
    // content with 1000 bytes of room give a limit of 99. For empty content, contentSize - 1 wraps
    // to UINT64_MAX and the limit stays at room - 4.
    if (storedAllowed && contentSize - 1 < limit) limit = contentSize - 1;

    if (!ready_ || deflateReset(&stream_) != Z_OK) {
        *error = "zlib cannot start a stream";
        return BlockResult::Failed;
    }
    // A zero length is written first and is patched with the stream's size once the stream has
    // ended.
    if (!sink.Write(LengthBytes(0))) {
        *error = sink.Error();
        return BlockResult::Failed;
    }
    uint64_t produced = 0;
    // With no file bytes, the prefix alone finishes the stream.
    Step step = Feed(sink, content.prefix.data(), content.prefix.size(),
                     content.count == 0 ? Z_FINISH : Z_NO_FLUSH, limit, &produced);
    for (uint64_t at = 0; step == Step::Going && at < content.count;) {
        const size_t piece =
            size_t(content.count - at < kReadPiece ? content.count - at : kReadPiece);
        if (!ReadPiece(content, at, piece)) {
            *error = "cannot read";
            return BlockResult::Failed;
        }
        at += piece;
        step = Feed(sink, input_.data(), piece, at == content.count ? Z_FINISH : Z_NO_FLUSH, limit,
                    &produced);
    }
    if (step == Step::Failed) {
        *error = sink.Error().empty() ? "zlib failed" : sink.Error();
        return BlockResult::Failed;
    }
    if (step == Step::Going) {
        const std::string length = LengthBytes(uint32_t(produced));
        if (!sink.WriteAt(start, length.data(), 4)) {
            *error = sink.Error();
            return BlockResult::Failed;
        }
        return BlockResult::Written;
    }
    if (!sink.Truncate(start)) {
        *error = sink.Error();
        return BlockResult::Failed;
    }
    // The Zlib form has no stored fallback, and a stored block needs its four length bytes plus
    // the content to fit within room.
    if (!storedAllowed || 4 + contentSize > room) return BlockResult::TooLarge;
    return WriteStored(sink, content, error) ? BlockResult::Written : BlockResult::Failed;
}

std::string EncodeBlock(const std::string& content, int level, BlockForm form) {
    MemorySink sink;
    BlockEncoder encoder(level, form);
    BlockContent block;
    block.prefix = content;
    std::string error;
    // There is no room limit, and any error is dropped, so the caller gets whatever the sink
    // holds.
    encoder.Write(sink, block, UINT64_MAX, &error);
    return sink.Take();
}

} // namespace zelkor
