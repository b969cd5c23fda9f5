/*
 * Checks TraceStream, which holds text written with << and hands it to a callback only at EndLine
 * or Flush. The tests pass Collect, which appends every piece it receives to a shared vector, so
 * the pieces can be counted and joined.
 */
#include <gtest/gtest.h>

#include <vector>

#include "util/trace_buffer.h"

namespace zelkor {
namespace {

// Shared by all tests through Collect; SetUp empties it so that pieces from one test never count
// in the next.
std::vector<Text> pieces;
void Collect(const Text& piece) {
    pieces.push_back(piece);
}

class TraceBufferTest : public ::testing::Test {
  protected:
    void SetUp() override { pieces.clear(); }
    TraceStream trace{&Collect};
};

TEST_F(TraceBufferTest, LinesArriveIn128BytePiecesEndingWithLineFeed) {
    // The line feed counts: 127 characters fill one message exactly.
    const struct {
        size_t length;
        std::vector<size_t> pieces;
    } cases[] = {
        {0, {1}}, {127, {128}}, {128, {128, 1}}, {255, {128, 128}}, {300, {128, 128, 45}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        pieces.clear();
        // The line feed is included, so 300 characters make 301 bytes, sent as 128, 128 and 45; a
        // 128-character line leaves its line feed alone in a second piece.
        const Text line(c.length, 'a');
        trace << line << EndLine;
        std::vector<size_t> sizes;
        Text joined;
        for (const Text& piece : pieces) {
            sizes.push_back(piece.size());
            joined += piece;
        }
        EXPECT_EQ(sizes, c.pieces);
        EXPECT_EQ(joined, line + "\n");
    }
}

TEST_F(TraceBufferTest, TextWithoutEndOfLineWaitsForTheNextLine) {
    trace << "1234"
          << " first ";
    EXPECT_TRUE(pieces.empty());
    // Booleans print as TRUE and FALSE, and the unsigned long keeps its full value rather than
    // turning negative.
    trace << true << ' ' << false << ' ' << -42 << ' ' << 4294967295ul << EndLine;
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], "1234 first TRUE FALSE -42 4294967295\n");
}

TEST_F(TraceBufferTest, FlushSendsUpToTheFirstNulAndEmptiesTheBuffer) {
    trace << Text("ab\0cd", 5);
    // The NUL cuts what is sent to "ab", yet Pending shows the whole buffer was dropped, the bytes
    // after the NUL too; the second Flush then finds nothing and sends no piece.
    trace.Flush();
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], "ab");
    EXPECT_EQ(trace.Pending(), 0);
    trace.Flush();
    EXPECT_EQ(pieces.size(), 1u);
}

} // namespace
} // namespace zelkor
