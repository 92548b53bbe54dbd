#pragma once

#include "Match.h"

#include <vector>

namespace kelbo::stats {

// The teams of `players` in the order their first member comes, each with its members' frags as
// shown, kills, deaths, team kills and flag numbers; spectators and players without a team are in
// none. With `pantsColours` a team takes its first member's pants colour (Quake 1 names teams by
// it).
std::vector<Team> TeamTotals(const std::vector<Player>& players, bool pantsColours);

}  // namespace kelbo::stats
