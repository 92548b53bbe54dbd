#include "Timeline.h"

#include <algorithm>
#include <cmath>

namespace kelbo::stats {
namespace {

// Points [from, to) of `line` thinned into `out`: of each run of points in one stretch of
// `width` seconds, the first, the first lowest, the first highest and the last, in their order.
// Thinning again with a wider stretch keeps what one thinning with it would.
void ThinInto(const std::vector<FragPoint>& line, std::size_t from, std::size_t to, double width,
              std::vector<FragPoint>& out) {
  std::size_t at = from;
  while (at < to) {
    const double column = std::floor(line[at].time / width);
    std::size_t end = at + 1, low = at, high = at;
    while (end < to && std::floor(line[end].time / width) == column) {
      if (line[end].frags < line[low].frags) low = end;
      if (line[end].frags > line[high].frags) high = end;
      ++end;
    }
    std::size_t keep[] = {at, low, high, end - 1};
    std::sort(std::begin(keep), std::end(keep));
    const std::size_t* last = std::unique(std::begin(keep), std::end(keep));
    for (const std::size_t* k = keep; k != last; ++k) out.push_back(line[*k]);
    at = end;
  }
}

}  // namespace

void BoundTimeline(std::vector<FragPoint>& line, const std::vector<std::size_t*>& cuts) {
  if (line.size() <= kTimelinePointLimit) return;
  double span = 0;
  for (const FragPoint& p : line) {
    if (std::isfinite(p.time)) span = std::max(span, std::abs(p.time));
  }
  // A power of two: a later, wider stretch holds whole earlier ones.
  double width = std::exp2(std::ceil(std::log2(std::max(span, 1e-3) / kTimelineColumns)));
  std::vector<std::size_t> bounds;
  for (const std::size_t* c : cuts) bounds.push_back(std::min(*c, line.size()));
  bounds.push_back(0);
  bounds.push_back(line.size());
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  std::vector<FragPoint> out;
  std::vector<std::size_t> moved(bounds.size());
  // Clocks that run back and forth spread a column's points apart: wider stretches until half
  // the room is free, at most the whole span in one.
  do {
    out.clear();
    for (std::size_t b = 0; b + 1 < bounds.size(); ++b) {
      moved[b] = out.size();
      ThinInto(line, bounds[b], bounds[b + 1], width, out);
    }
    moved.back() = out.size();
    width *= 2;
  } while (out.size() > kTimelinePointLimit / 2 && width <= 4 * std::max(span, 1e-3));
  for (std::size_t* c : cuts) {
    const std::size_t b = static_cast<std::size_t>(
        std::lower_bound(bounds.begin(), bounds.end(), std::min(*c, line.size())) - bounds.begin());
    *c = moved[b];
  }
  line = std::move(out);
}

}  // namespace kelbo::stats
