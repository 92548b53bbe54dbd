#pragma once

#include "Match.h"

#include <cstddef>
#include <vector>

// A frags-over-time line is drawn a pixel column at a time; a long demo may change a score
// millions of times, so only the points that shape a column are kept once a line grows long.
namespace kelbo::stats {

// A line is thinned once it holds more points than this (256 KiB of points per player)...
inline constexpr std::size_t kTimelinePointLimit = 16384;
// ...to first, lowest, highest and last point in each of at least this many equal stretches of
// its time span, twice the widest graph's pixel columns, so the graph draws the same line.
inline constexpr std::size_t kTimelineColumns = 2048;

// Thins `line` when it holds more than kTimelinePointLimit points. `cuts` are positions the
// caller may later cut the line back to: no kept stretch spans one, and each is moved to where
// its point went.
void BoundTimeline(std::vector<FragPoint>& line, const std::vector<std::size_t*>& cuts = {});

}  // namespace kelbo::stats
