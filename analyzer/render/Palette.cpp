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

// Each weapon of the games' kill texts keeps one colour in every run. The thirteen colours
// were picked one by one, each the farthest in the Oklab space from those before it (at least
// 0.15 apart, lightness 0.5-0.75 so that bars show on a light and a dark card alike), and
// given out most used weapon first; a Quake 1 weapon shares a colour only with a Quake 2 one.
struct FixedWeapon {
  const char* name;
  const char* colour;
};
const FixedWeapon kWeaponColours[] = {
    {"rocket launcher", "#dd3322"},
    {"super shotgun", "#0044ff"},
    {"shotgun", "#00cc00"},
    {"lightning gun", "#dd00ff"},
    {"railgun", "#dd00ff"},
    {"grenade launcher", "#77aadd"},
    {"nailgun", "#007744"},
    {"machinegun", "#007744"},
    {"super nailgun", "#884499"},
    {"chaingun", "#884499"},
    {"axe", "#cc9900"},
    {"blaster", "#cc9900"},
    {"BFG", "#ee77bb"},
    {"squish", "#ee77bb"},
    {"hyperblaster", "#8866ff"},
    {"quad rocket", "#8866ff"},
    {"telefrag", "#2277aa"},
    {"hand grenade", "#dd0099"},
    {"grapple", "#00aa88"},
    {stats::kUnknownWeapon, "#808080"},
};

double Channel(const Text& hex, std::size_t at) {
  const double v = std::stoi(hex.substr(at, 2), nullptr, 16) / 255.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Luminance(const Text& hex) {
  if (hex.size() != 7 || hex[0] != '#') return 0;
  return 0.2126 * Channel(hex, 1) + 0.7152 * Channel(hex, 3) + 0.0722 * Channel(hex, 5);
}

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

Text WeaponColour(const Text& weapon) {
  for (const FixedWeapon& w : kWeaponColours) {
    if (weapon == w.name) return w.colour;
  }
  // A mod's own weapon: a shade of its own from its name, the same in every run.
  unsigned hash = 2166136261u;
  for (const char c : weapon) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return SeriesColour(static_cast<int>(hash % 360), 0.42, 88);
}

double Contrast(const Text& a, const Text& b) {
  const double x = Luminance(a) + 0.05, y = Luminance(b) + 0.05;
  return x > y ? x / y : y / x;
}

Text TextOn(const Text& fill) {
  return Contrast("#ffffff", fill) >= Contrast("#111111", fill) ? "#ffffff" : "#111111";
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
}

Text RunColours::Player(const Text& rawName) const {
  const auto it = players_.find(PlainText(rawName));
  return it == players_.end() ? "#888888" : it->second;
}

Text RunColours::Weapon(const Text& weapon) const { return WeaponColour(weapon); }

}  // namespace kelbo::render
