#pragma once

#include "analyzer/stats/Match.h"
#include "common/Text.h"

#include <map>

namespace kelbo::render {

// The colour a Quake shirt or pants value (0-13) shows as, "#rrggbb"; empty for an unknown one.
Text QuakeColour(int colour);

// One colour per player name and per weapon for a whole run, so that a player keeps the same
// colour in every chart, graph and section of the pages and files of that run. Assigned in
// order of the run's standings, so the leaders get the colours furthest apart.
class RunColours final {
 public:
  explicit RunColours(const stats::Match& match);
  Text Player(const Text& rawName) const;
  Text Weapon(const Text& weapon) const;

 private:
  std::map<Text, Text> players_;  // by plain name
  std::map<Text, Text> weapons_;
};

// The n-th of an endless sequence of colours, neighbours far apart in hue, readable on a light
// and on a dark background alike.
// Weapons take their own sequence (another start and shade), so a weapon's colour is no
// player's.
Text SeriesColour(int n, double lightness = 0.55, double startHue = 20);

}  // namespace kelbo::render
