// A long frags-over-time line thinned to what its graph can draw.
#include "analyzer/stats/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace kelbo::stats {
namespace {

// Per column of `width` seconds from 0: the first, lowest, highest and last frags.
struct Column {
  int first, low, high, last;
  bool operator==(const Column&) const = default;
};
std::map<long long, Column> Columns(const std::vector<FragPoint>& line, double width) {
  std::map<long long, Column> columns;
  for (const FragPoint& p : line) {
    const auto at = static_cast<long long>(std::floor(p.time / width));
    const auto [it, added] = columns.try_emplace(at, Column{p.frags, p.frags, p.frags, p.frags});
    it->second.low = std::min(it->second.low, p.frags);
    it->second.high = std::max(it->second.high, p.frags);
    it->second.last = p.frags;
  }
  return columns;
}

// A score that jumps about: a few spikes among small steps.
std::vector<FragPoint> Jumpy(std::size_t n, double step) {
  std::vector<FragPoint> line;
  for (std::size_t i = 0; i < n; ++i) {
    const int frags = i % 97 == 13 ? 40 + static_cast<int>(i % 11) : static_cast<int>(i % 5) - 2;
    line.push_back({static_cast<double>(i) * step, frags});
  }
  return line;
}

TEST(Timeline, AShortLineIsKeptAsItIs) {
  std::vector<FragPoint> line = Jumpy(kTimelinePointLimit, 0.01);
  const std::vector<FragPoint> before = line;
  BoundTimeline(line);
  ASSERT_EQ(line.size(), before.size());
  for (std::size_t i = 0; i < line.size(); ++i) EXPECT_EQ(line[i].frags, before[i].frags);
}

TEST(Timeline, ALongLineKeepsEveryColumnItsGraphDraws) {
  for (const double step : {0.001, 0.1, 7.0}) {
    std::vector<FragPoint> line = Jumpy(200000, step);
    const std::vector<FragPoint> before = line;
    BoundTimeline(line);
    EXPECT_LE(line.size(), kTimelinePointLimit / 2) << step;
    EXPECT_TRUE(
        std::is_sorted(line.begin(), line.end(),
                       [](const FragPoint& a, const FragPoint& b) { return a.time < b.time; }));
    // Columns as wide as a pixel of a graph twice the widest, from the same start.
    const double span = before.back().time;
    const double width = std::exp2(std::ceil(std::log2(span / (kTimelineColumns / 2))));
    EXPECT_EQ(Columns(line, width), Columns(before, width)) << step;
    EXPECT_GE(Columns(before, width).size(), kTimelineColumns / 4) << step;
  }
}

TEST(Timeline, ThinningAgainKeepsWhatOnceWould) {
  std::vector<FragPoint> once = Jumpy(400000, 0.01);
  std::vector<FragPoint> stepwise(once.begin(), once.begin() + 100000);
  BoundTimeline(once);
  for (std::size_t from = 100000; from < 400000; from += 100000) {
    const std::vector<FragPoint> more = Jumpy(from + 100000, 0.01);
    stepwise.insert(stepwise.end(), more.begin() + static_cast<long>(from), more.end());
    BoundTimeline(stepwise);
  }
  const double width = std::exp2(std::ceil(std::log2(4000.0 / (kTimelineColumns / 2))));
  EXPECT_EQ(Columns(stepwise, width), Columns(once, width));
}

TEST(Timeline, ACutStaysWhereItsPointWent) {
  std::vector<FragPoint> line = Jumpy(50000, 0.01);
  const std::vector<FragPoint> before = line;
  std::size_t cut = 30001, beyond = 90000;
  BoundTimeline(line, {&cut, &beyond});
  EXPECT_EQ(beyond, line.size());
  ASSERT_LT(cut, line.size());
  // Cut back there, the line is what it was before that point, thinned.
  EXPECT_EQ(line[cut].time, before[30001].time);
  EXPECT_LE(line[cut - 1].time, before[30000].time);
  EXPECT_EQ(line[cut - 1].frags, before[30000].frags);
}

// Clocks that go back and forth still end within the bound.
TEST(Timeline, AClockThatRunsBackAndForthIsBoundToo) {
  std::vector<FragPoint> line;
  for (int i = 0; i < 100000; ++i) line.push_back({i % 2 == 0 ? 0.0 : 900.0 + i % 3, i % 9});
  BoundTimeline(line);
  EXPECT_LE(line.size(), kTimelinePointLimit / 2);
  EXPECT_EQ(line.back().frags, 99999 % 9);
}

}  // namespace
}  // namespace kelbo::stats
