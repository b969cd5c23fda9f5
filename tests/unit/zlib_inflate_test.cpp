/*
 * Tests ZlibInflater, which is fed a zlib stream in chunks through Feed, then Finish, with Failed
 * and ErrorText read afterwards. Output reaches an InflateOutput in windows, which Collect
 * gathers. Chunks of any size must inflate to the same content in windows of at most 65536 bytes,
 * and bytes after the stream's end are ignored. A stream that is corrupt, cut short, or needs a
 * preset dictionary leaves the inflater failed, with zlib's own message at the start of its text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <zlib.h>

#include "extract_fixture.h"
#include "package/zlib_inflate.h"

namespace zelkor {
namespace {

using fixtures::Pattern;
using fixtures::ZlibStream;

// Collects the inflated bytes and the largest window.
class Collect : public InflateOutput {
  public:
    // Returning true lets inflation continue. Each window is appended, and the largest count seen
    // is kept for the window-size check.
    bool Inflated(const char* bytes, size_t count) override {
        text.append(bytes, count);
        if (count > largest) largest = count;
        return true;
    }
    std::string text;
    size_t largest = 0;
};

TEST(ZlibInflater, AnySplitOfTheInputGivesTheSameContent) {
    const std::string content = std::string(300000, 'z') + Pattern(70000);
    const std::string stream = ZlibStream(content) + "trailing bytes are ignored";
    // Feeds of 1 and 7 bytes split the header and blocks at arbitrary points. 65536 and the whole
    // stream cover large chunks.
    for (size_t feed : {size_t(1), size_t(7), size_t(65536), stream.size()}) {
        ZlibInflater inflater;
        Collect out;
        for (size_t at = 0; at < stream.size(); at += feed)
            ASSERT_TRUE(inflater.Feed(stream.data() + at, std::min(feed, stream.size() - at), out));
        EXPECT_TRUE(inflater.Finish());
        EXPECT_EQ(out.text, content) << feed;
        // 370000 bytes of content still arrive in windows no larger than 65536.
        EXPECT_LE(out.largest, 65536u);
    }
}

TEST(ZlibInflater, ErrorsAreReturnedWithZlibsText) {
    std::string dictionary(32, 'd');
    std::string withDictionary(100, '\0');
    {
        z_stream s{};
        // Deflating with a 32-byte preset dictionary sets the header flag that makes inflate ask
        // for it. The 100-byte output buffer is then cut to total_out.
        deflateInit(&s, 9);
        deflateSetDictionary(&s, reinterpret_cast<const Bytef*>(dictionary.data()),
                             uInt(dictionary.size()));
        std::string input = dictionary + dictionary;
        s.next_in = reinterpret_cast<Bytef*>(&input[0]);
        s.avail_in = uInt(input.size());
        s.next_out = reinterpret_cast<Bytef*>(&withDictionary[0]);
        s.avail_out = uInt(withDictionary.size());
        deflate(&s, Z_FINISH);
        withDictionary.resize(s.total_out);
        deflateEnd(&s);
    }
    const std::string good = ZlibStream(Pattern(1000));
    const struct {
        const char* name;
        std::string stream;
        const char* text;
    } cases[] = {
        {"not zlib", "this is not a zlib stream", "data error"},
        {"cut short", good.substr(0, good.size() / 2), "buffer error"},
        {"needs a dictionary", withDictionary, "need dictionary"},
    };
    for (const auto& c : cases) {
        ZlibInflater inflater;
        Collect out;
        const bool fed = inflater.Feed(c.stream.data(), c.stream.size(), out);
        // A failure may show in Feed or, for the cut-short stream, only in Finish, so either
        // returning false passes. Finish is not called once Feed has failed.
        EXPECT_FALSE(fed && inflater.Finish()) << c.name;
        EXPECT_TRUE(inflater.Failed()) << c.name;
        // zlib's message must start the error text, at position 0.
        EXPECT_EQ(inflater.ErrorText().find(c.text), 0u) << c.name << ": " << inflater.ErrorText();
    }
}

} // namespace
} // namespace zelkor
