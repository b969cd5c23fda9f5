// The builder's side of solid groups (package/solid_group.h): the pieces of
// files gathered in memory up to a group's size, then encoded with the LZMA
// SDK's encoder as one block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelkor {

// A piece of a file: its block content's header with the NUL, and its data
// as read (converted only when encoded, so that a piece can still be cut).
struct GroupPiece {
    std::string prefix;
    std::string data;
    bool x86 = false;
};

class SolidGroup {
  public:
    bool Empty() const { return pieces_.empty(); }
    // Bytes of content: each piece's entry head, prefix and data.
    uint64_t Size() const { return size_; }
    void Add(GroupPiece piece);
    // The first `bytes` of the content and the rest: a piece cut in its
    // data goes on in the rest under the same header, never cut in a header.
    SolidGroup Front(uint64_t bytes) const;
    SolidGroup Back(uint64_t bytes) const;
    // The content as the reader decodes it, x86 pieces converted.
    std::string Content() const;

  private:
    std::vector<GroupPiece> pieces_;
    uint64_t size_ = 0;
};

// The group's block, its length first. False (and why) when the encoder
// fails or the block would exceed what a reader accepts.
bool EncodeGroupBlock(const SolidGroup& group, std::string* block, std::string* error);
// The same for a content given as it is (tests of what a reader refuses).
bool EncodeGroupContent(const std::string& content, std::string* block, std::string* error);

} // namespace zelkor
