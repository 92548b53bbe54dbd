/*
 * Decides the order of a section's players, who fits in a kill chart and which rank each one
 * shows. Players are passed around as indexes into section.players, and both the chart's cut and
 * the ranks rely on a list already in standing order.
 */
#include "Shown.h"

#include "analyzer/render/DemoText.h"

#include <algorithm>
#include <numeric>

namespace kelbo::render {

std::vector<int> RankedPlayers(const stats::Section& section) {
  std::vector<int> order(section.players.size());
  std::iota(order.begin(), order.end(), 0);
  const auto& ps = section.players;
  // Names decide only ties, but ties are many: each is made plain once.
  std::vector<Text> plain;
  plain.reserve(ps.size());
  for (const stats::Player& p : ps) plain.push_back(PlainText(p.name));
  // Players equal in all four keys keep their order in the section, as the sort is stable.
  std::stable_sort(order.begin(), order.end(), [&ps, &plain](int a, int b) {
    const stats::Player& p = ps[static_cast<std::size_t>(a)];
    const stats::Player& q = ps[static_cast<std::size_t>(b)];
    if (p.ShownFrags() != q.ShownFrags()) return p.ShownFrags() > q.ShownFrags();
    if (p.kills != q.kills) return p.kills > q.kills;
    // The one number where less is better, hence the turned comparison.
    if (p.deaths != q.deaths) return p.deaths < q.deaths;
    return plain[static_cast<std::size_t>(a)] < plain[static_cast<std::size_t>(b)];
  });
  return order;
}

std::vector<int> KillChartPlayers(const std::vector<int>& ranked) {
  // The smaller of the two sizes keeps the end iterator inside a short list.
  return {ranked.begin(),
          ranked.begin() + static_cast<std::ptrdiff_t>(std::min(ranked.size(), kKillChartPlayers))};
}

Text KillChartLeftOut(std::size_t players, const char* what) {
  // Leaving here also keeps the unsigned subtraction below from wrapping around.
  if (players <= kKillChartPlayers) return {};
  const std::size_t out = players - kKillChartPlayers;
  return "The " + std::to_string(kKillChartPlayers) + " players with most frags are shown; " +
         std::to_string(out) + (out == 1 ? " other is" : " others are") + " left out of this " +
         Text(what) + " (the JSON file lists every pair that met).";
}

std::vector<int> Ranks(const stats::Section& section, const std::vector<int>& ordered) {
  std::vector<int> ranks;
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const int frags = section.players[static_cast<std::size_t>(ordered[i])].ShownFrags();
    const bool tie =
        i > 0 && section.players[static_cast<std::size_t>(ordered[i - 1])].ShownFrags() == frags;
    // Frags of 10, 7, 7, 3 give 1, 2, 2, 4: a tie repeats the last rank, and the next player takes
    // the position again. The first player is never a tie, so back() always has an element.
    ranks.push_back(tie ? ranks.back() : static_cast<int>(i) + 1);
  }
  return ranks;
}

}  // namespace kelbo::render
