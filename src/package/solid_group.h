// Solid groups: the block contents of many files (or pieces of files) in one
// LZMA stream, so that what files share compresses once. A group is a block
// of positive length whose bytes begin with a tag no zlib stream can begin
// with: a reader that knows only zlib blocks refuses it as damaged before
// it writes anything.
//
// Group block, after its length:
//   0  4 bytes  tag "ZLG1"
//   4  u32      content size
//   8  u32      Adler-32 of the content
//  12  5 bytes  LZMA properties (lc/lp/pb byte, dictionary size)
//  17  ...      LZMA data of the content, without end marker
// Content: entries, each
//   u32 size, u8 form (0 as is, 1 data x86-converted), then `size` bytes:
//   a block content (header, NUL, data) as a block of its own holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "package/block_stream.h"
#include "util/text.h"

namespace zelkor {

constexpr char kGroupTag[4] = {'Z', 'L', 'G', '1'};
constexpr uint32_t kGroupHeaderSize = 17;
constexpr uint32_t kGroupEntryHead = 5;
// The most content one group holds: a reader keeps two groups, packed and
// decoded, in memory at once, so this bounds its memory whatever the
// package (see README).
constexpr uint32_t kMaxGroupContent = 8u << 20;
// Groups decoded at once, one a core of the machines installers run on:
// slots used in turn.
constexpr int kDecodeSlots = 2;
constexpr uint8_t kEntryAsIs = 0;
constexpr uint8_t kEntryX86 = 1;

// The most packed bytes a group of `content` bytes may take: LZMA grows
// data that does not compress by far less.
constexpr uint64_t GroupPackedBound(uint64_t content) {
    return content + content / 8 + 4096;
}
constexpr uint64_t kMaxGroupBlock = kGroupHeaderSize + GroupPackedBound(kMaxGroupContent);

// Whether the block is a solid group.
bool IsGroupBlock(const BlockFrame& frame);

// One group on its way from the volume to the files.
struct GroupJob {
    uint64_t offset = 0; // of the block
    Text packed;         // the block's bytes after its length
    Text content;        // decoded, checked, entries converted back
    Text problem;        // why it failed; empty when it did not
};

// Reads the group's bytes whole into job.packed, in pieces (`pace` hears
// of each). False, with job.problem, when the block is too large to be a
// group or cannot be read.
bool ReadGroup(ByteSource& source, const BlockFrame& frame, GroupJob& job, BlockContentSink& pace);

// Decodes job.packed into job.content, checks its Adler-32 and every
// entry's frame, and converts the x86 entries back. Touches nothing but
// the job: it may run on any thread. False, with job.problem.
bool DecodeGroup(GroupJob& job);

// The next entry of checked content at *at: its block content.
bool NextGroupEntry(const Text& content, size_t* at, const char** bytes, size_t* size);

} // namespace zelkor
