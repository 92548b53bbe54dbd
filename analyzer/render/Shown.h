#pragma once

#include "analyzer/stats/Match.h"

#include <vector>

namespace kelbo::render {

// The section's players (already those the statistics show) by standing: frags, then kills,
// then fewer deaths, then name.
std::vector<int> RankedPlayers(const stats::Section& section);

// Competition ranks for players in standing order: equal frags share a rank ("1, 2, 2, 4").
std::vector<int> Ranks(const stats::Section& section, const std::vector<int>& ordered);

}  // namespace kelbo::render
