#pragma once

#include "analyzer/stats/Match.h"

#include <cstddef>
#include <vector>

namespace kelbo::render {

// The section's players (already those the statistics show) by standing: frags, then kills,
// then fewer deaths, then name.
std::vector<int> RankedPlayers(const stats::Section& section);

// A kill chart has a cell for every pair of its players: it holds at most this many, those with
// most frags; the JSON lists every pair that met.
inline constexpr std::size_t kKillChartPlayers = 64;

// The players of the section's kill charts: all of `ranked` (players in standing order) up to
// kKillChartPlayers, the leaders first.
std::vector<int> KillChartPlayers(const std::vector<int>& ranked);

// The line that says who a kill chart leaves out, empty when it leaves out no one.
Text KillChartLeftOut(std::size_t players, const char* what);

// Competition ranks for players in standing order: equal frags share a rank ("1, 2, 2, 4").
std::vector<int> Ranks(const stats::Section& section, const std::vector<int>& ordered);

}  // namespace kelbo::render
