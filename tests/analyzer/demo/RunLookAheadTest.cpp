#include "analyzer/demo/RunLookAhead.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelbo::demo {
namespace {

// In these blocks an update is a byte with bit 7 set whose low bits are its length.
std::size_t UpdateLength(const unsigned char* p) { return p[0] & 0x7F; }

// The same length measured one update at a time, as a reader without the look-ahead does.
std::size_t RunAlone(const unsigned char* p, const unsigned char* end) {
  std::size_t used = 0;
  while (p + used < end && (p[used] & 0x80) != 0 && UpdateLength(p + used) <= end - p - used)
    used += UpdateLength(p + used);
  return used;
}

struct Block {
  std::vector<unsigned char> bytes;
  std::size_t expected;
};

// A block's bytes with the slack after them that a reader's input always has: a lane loads an
// update's first byte before it knows whether the run goes on.
std::vector<unsigned char> WithSlack(const std::vector<unsigned char>& bytes) {
  std::vector<unsigned char> padded = bytes;
  padded.resize(bytes.size() + 16, 0);
  return padded;
}

// Runs to their block's end, to a byte that is no update, cut by an update that does not fit,
// empty, and more of them than there are lanes.
const std::vector<Block> kBlocks = {
    {{0x82, 0, 0x83, 0, 0}, 5},
    {{0x81, 0x82, 0, 7, 0x81}, 3},
    {{0x82, 0, 0x85, 0, 0}, 2},
    {{7, 0x81}, 0},
    {{0x81}, 1},
    {{0x84, 1, 2, 3, 0x81, 0x81, 0x81, 0x82, 9}, 9},
    {{0x80 | 3, 1, 2}, 3},
    {{0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0x89}, 6},
    {{0x82, 5, 0x81, 1}, 3},
};

TEST(RunLookAhead, EveryRunMeasuredInLanesEqualsItsLengthAlone) {
  for (std::size_t count = 1; count <= kBlocks.size(); ++count) {
    std::vector<std::vector<unsigned char>> padded;
    for (const Block& b : kBlocks) padded.push_back(WithSlack(b.bytes));
    RunLookAhead ahead;
    ahead.Begin();
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::vector<unsigned char>& b = kBlocks[i].bytes;
      ahead.Add(offset, padded[i].data(), padded[i].data() + b.size());
      offset += b.size() + 100;
    }
    ahead.LookedUpTo(offset);
    ahead.Measure(UpdateLength);
    offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::vector<unsigned char>& b = kBlocks[i].bytes;
      ASSERT_EQ(RunAlone(b.data(), b.data() + b.size()), kBlocks[i].expected) << i;
      const std::optional<std::size_t> length = ahead.Take(offset);
      ASSERT_TRUE(length.has_value()) << "run " << i << " of " << count;
      EXPECT_EQ(*length, kBlocks[i].expected) << "run " << i << " of " << count;
      offset += b.size() + 100;
    }
  }
}

TEST(RunLookAhead, OffsetsWithoutARunOrPassedByGiveNone) {
  RunLookAhead ahead;
  ahead.Begin();
  const std::vector<unsigned char> a = WithSlack({0x82, 0}), b = WithSlack({0x81});
  ahead.Add(10, a.data(), a.data() + 2);
  ahead.Add(20, b.data(), b.data() + 1);
  ahead.LookedUpTo(30);
  ahead.Measure(UpdateLength);
  EXPECT_FALSE(ahead.Due(29));
  EXPECT_TRUE(ahead.Due(30));
  EXPECT_FALSE(ahead.Take(5).has_value());
  EXPECT_FALSE(ahead.Take(15).has_value());  // passes the run at 10 by
  EXPECT_FALSE(ahead.Take(10).has_value());
  EXPECT_EQ(ahead.Take(20), std::optional<std::size_t>(1));
  ahead.Forget();
  EXPECT_TRUE(ahead.Due(0));
  EXPECT_FALSE(ahead.Take(20).has_value());
}

}  // namespace
}  // namespace kelbo::demo
