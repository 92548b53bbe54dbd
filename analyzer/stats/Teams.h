#pragma once

#include "Match.h"

#include <optional>
#include <utility>
#include <vector>

namespace kelbo::stats {

// The teams of `players` in the order their first member comes, each with its members' frags as
// shown, kills, deaths, team kills and flag numbers; spectators and players without a team are in
// none. With `pantsColours` a team takes its first member's pants colour (Quake 1 names teams by
// it).
std::vector<Team> TeamTotals(const std::vector<Player>& players, bool pantsColours);

// Who won a section: its teams where it has them, else its players (null players left out),
// each with the frags shown, best first (a tie keeps the teams' or players' order).
struct Result {
  bool teams = false;
  std::optional<Text> winner;               // none for a tie, or with no one at all
  std::vector<std::pair<Text, int>> score;  // raw names and frags, best first
  int margin = 0;                           // the first's frags less the second's
};
Result SectionResult(const Section& s);

// "red 312 : 287 blue", more teams going on " : 120 green"; names as `name` shows them.
Text ScoreLine(const Result& r, Text (*name)(const Text&));

}  // namespace kelbo::stats
