#include "Shown.h"

#include "analyzer/render/DemoText.h"

#include <algorithm>
#include <numeric>

namespace kelbo::render {

std::vector<int> RankedPlayers(const stats::Section& section) {
  std::vector<int> order(section.players.size());
  std::iota(order.begin(), order.end(), 0);
  const auto& ps = section.players;
  std::stable_sort(order.begin(), order.end(), [&ps](int a, int b) {
    const stats::Player& p = ps[static_cast<std::size_t>(a)];
    const stats::Player& q = ps[static_cast<std::size_t>(b)];
    if (p.ShownFrags() != q.ShownFrags()) return p.ShownFrags() > q.ShownFrags();
    if (p.kills != q.kills) return p.kills > q.kills;
    if (p.deaths != q.deaths) return p.deaths < q.deaths;
    return PlainText(p.name) < PlainText(q.name);
  });
  return order;
}

std::optional<int> TopPlayerCount(const AnalyzerRequest& request) {
  if (!request.topPlayersGiven || request.topPlayers.empty()) return std::nullopt;
  int n = 0;
  for (char c : request.topPlayers) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1) return std::nullopt;
  return n;
}

std::vector<int> ShownPlayers(const stats::Section& section, const AnalyzerRequest& request) {
  std::vector<int> shown;
  for (int index : RankedPlayers(section)) {
    const stats::Player& p = section.players[static_cast<std::size_t>(index)];
    if (!request.keepNullplayers && p.IsNullPlayer()) continue;
    shown.push_back(index);
  }
  if (const auto top = TopPlayerCount(request);
      top && shown.size() > static_cast<std::size_t>(*top)) {
    shown.resize(static_cast<std::size_t>(*top));
  }
  return shown;
}

int WeaponChartType(const AnalyzerRequest& request) {
  if (!request.chartTypeGiven || request.chartType.size() != 1) return 0;
  const char c = request.chartType[0];
  return c >= '0' && c <= '3' ? c - '0' : 0;
}

std::vector<int> Ranks(const stats::Section& section, const std::vector<int>& ordered) {
  std::vector<int> ranks;
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const int frags = section.players[static_cast<std::size_t>(ordered[i])].ShownFrags();
    const bool tie =
        i > 0 && section.players[static_cast<std::size_t>(ordered[i - 1])].ShownFrags() == frags;
    ranks.push_back(tie ? ranks.back() : static_cast<int>(i) + 1);
  }
  return ranks;
}

}  // namespace kelbo::render
