// The builder's side of the block stream: headers and encoded blocks,
// written straight into the output as the file is read, so that a block of
// any size needs no more memory than a read buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "byte_sink.h"
#include "package/byte_source.h"

namespace zelkor {

// The largest content one block may hold: its length is a signed 32 bits.
constexpr uint64_t kMaxBlockContent = 0x7FFFFFFF;

// "|name|stamp|", with a delimiter that no item holds. False (and a reason)
// when no delimiter is free or the header is too long for the reader.
bool MakeBlockHeader(const std::string& storedName, uint32_t dosDateTime, std::string* header,
                     std::string* error);

enum class BlockForm {
    // A zlib stream when it is smaller than the content, else the content
    // stored with a negative length: only the package checksum covers it.
    Smaller,
    // Always a zlib stream (at level 0 a stored one inside): its Adler-32
    // lets the stub check the block where no package checksum does.
    Zlib,
};

// A block's content: the header with its NUL, then `count` bytes of the
// file from `offset`.
struct BlockContent {
    std::string prefix;
    ByteSource* source = nullptr; // may be null when count is 0
    uint64_t offset = 0;
    uint64_t count = 0;
};

// The most bytes (the length included) a block of that content can take.
uint64_t BlockBound(uint64_t contentSize, BlockForm form);

enum class BlockResult { Written, TooLarge, Failed };

class BlockEncoder {
  public:
    // `level` is zlib's 0 to 9.
    BlockEncoder(int level, BlockForm form);
    ~BlockEncoder();
    BlockEncoder(const BlockEncoder&) = delete;
    BlockEncoder& operator=(const BlockEncoder&) = delete;

    // Writes the block at the end of `sink` when it takes at most `room`
    // bytes; TooLarge leaves the sink as it was. Failed: the file could not
    // be read ("cannot read") or the sink not written (its error).
    BlockResult Write(ByteSink& sink, const BlockContent& content, uint64_t room,
                      std::string* error);

  private:
    enum class Step { Going, GaveUp, Failed };
    Step Feed(ByteSink& sink, const char* bytes, size_t count, int flush, uint64_t limit,
              uint64_t* produced);
    bool WriteStored(ByteSink& sink, const BlockContent& content, std::string* error);
    bool ReadPiece(const BlockContent& content, uint64_t at, size_t count);

    BlockForm form_;
    z_stream stream_{};
    bool ready_ = false;
    std::vector<char> input_;
    std::vector<char> output_;
};

// The block of a content held in memory.
std::string EncodeBlock(const std::string& content, int level, BlockForm form = BlockForm::Smaller);

} // namespace zelkor
