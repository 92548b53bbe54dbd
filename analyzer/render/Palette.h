#pragma once

#include "analyzer/stats/Match.h"
#include "common/Text.h"

#include <map>

namespace kelbo::render {

// The colour a Quake shirt or pants value (0-13) shows as, "#rrggbb"; empty for an unknown one.
Text QuakeColour(int colour);

// A weapon's colour, the same in every run; the weapons of one game are told well apart.
Text WeaponColour(const Text& weapon);

// The contrast ratio of two "#rrggbb" colours, 1 to 21 (relative luminance, as the web's
// accessibility guidelines define it).
double Contrast(const Text& a, const Text& b);

// White or near-black, whichever reads better on `fill`: more than 4.3:1 on any colour.
Text TextOn(const Text& fill);

// One colour per player name for a whole run, so that a player keeps the same colour in every
// chart, graph and section of the pages and files of that run. Assigned in order of the run's
// standings, so the leaders get the colours furthest apart. Weapons keep their fixed colours.
class RunColours final {
 public:
  explicit RunColours(const stats::Match& match);
  Text Player(const Text& rawName) const;
  Text Weapon(const Text& weapon) const;

 private:
  std::map<Text, Text> players_;  // by plain name
};

// The n-th of an endless sequence of colours, neighbours far apart in hue, readable on a light
// and on a dark background alike.
// A mod's own weapons take another start and shade of it.
Text SeriesColour(int n, double lightness = 0.55, double startHue = 20);

}  // namespace kelbo::render
