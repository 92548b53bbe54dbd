#include "Palette.h"

#include "analyzer/render/DemoText.h"
#include "analyzer/render/Shown.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kelbo::render {
namespace {

// A bright shade of each of the game palette's 14 colour ranges. The first eight ranges run
// from dark to bright, the last six from bright to dark, so the shade is taken near the bright
// end of each.
const char* const kQuakeColours[14] = {
    "#bbbbbb",  // 0 white
    "#8f6f23",  // 1 brown
    "#8383bb",  // 2 light blue
    "#6b6b0f",  // 3 green
    "#7f0000",  // 4 red
    "#af6723",  // 5 orange
    "#dfab27",  // 6 gold
    "#d3a38b",  // 7 peach
    "#9f7f97",  // 8 purple
    "#af6b8f",  // 9 magenta
    "#cbb3a7",  // 10 tan
    "#6f837b",  // 11 green grey
    "#efdf17",  // 12 yellow
    "#1b1bcf",  // 13 blue
};

Text Hex(double r, double g, double b) {
  char buffer[8];
  const auto c = [](double v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", c(r), c(g), c(b));
  return buffer;
}

}  // namespace

Text QuakeColour(int colour) {
  if (colour < 0 || colour > 13) return {};
  return kQuakeColours[colour];
}

Text SeriesColour(int n, double lightness, double startHue) {
  // Steps of the golden angle keep any two neighbours in the sequence far apart in hue.
  const double hue = std::fmod(startHue + n * 137.508, 360.0) / 60.0;
  const double s = 0.68, l = lightness;
  const double chroma = (1 - std::fabs(2 * l - 1)) * s;
  const double x = chroma * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(hue)) {
    case 0:
      r = chroma, g = x;
      break;
    case 1:
      r = x, g = chroma;
      break;
    case 2:
      g = chroma, b = x;
      break;
    case 3:
      g = x, b = chroma;
      break;
    case 4:
      r = x, b = chroma;
      break;
    default:
      r = chroma, b = x;
      break;
  }
  const double m = l - chroma / 2;
  return Hex(r + m, g + m, b + m);
}

RunColours::RunColours(const stats::Match& match) {
  int next = 0;
  const auto take = [&](const stats::Section& section) {
    for (int index : RankedPlayers(section)) {
      const Text name = PlainText(section.players[static_cast<std::size_t>(index)].name);
      if (players_.emplace(name, Text{}).second) players_[name] = SeriesColour(next++);
    }
  };
  take(match.combined);
  for (const stats::Demo& demo : match.demos) {
    for (const stats::Section& section : demo.sections) take(section);
  }
  // Weapons by their kills over the whole run, most first.
  std::map<Text, int> kills;
  const auto count = [&](const stats::Section& section) {
    for (const stats::Player& p : section.players) {
      for (const auto& [weapon, n] : p.killsByWeapon) kills[weapon] += n;
    }
  };
  for (const stats::Demo& demo : match.demos) {
    for (const stats::Section& section : demo.sections) count(section);
  }
  count(match.combined);
  std::vector<std::pair<Text, int>> order(kills.begin(), kills.end());
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  int w = 0;
  for (const auto& [weapon, n] : order) weapons_[weapon] = SeriesColour(w++, 0.42, 88);
}

Text RunColours::Player(const Text& rawName) const {
  const auto it = players_.find(PlainText(rawName));
  return it == players_.end() ? "#888888" : it->second;
}

Text RunColours::Weapon(const Text& weapon) const {
  const auto it = weapons_.find(weapon);
  return it == weapons_.end() ? "#888888" : it->second;
}

}  // namespace kelbo::render
