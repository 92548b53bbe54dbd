#pragma once

#include "analyzer/cli/CommandGrammar.h"
#include "analyzer/stats/Match.h"

#include <optional>
#include <vector>

namespace kelbo::render {

// Every player of the section by standing: frags, then kills, then fewer deaths, then name.
std::vector<int> RankedPlayers(const stats::Section& section);

// The players the pages show, in standing order: without /d no null players (no frags, kills
// or deaths), with a valid /tXX only the first XX of those.
std::vector<int> ShownPlayers(const stats::Section& section, const AnalyzerRequest& request);

// The /t value when it is a number 1-99; none (all players) otherwise.
std::optional<int> TopPlayerCount(const AnalyzerRequest& request);

// The kills-by-weapon chart type of /b: 0 a table, 1 horizontal bars, 2 vertical bars, 3 a pie;
// 0 without /b or for a value that is not one of those.
int WeaponChartType(const AnalyzerRequest& request);

// Competition ranks for players in standing order: equal frags share a rank ("1, 2, 2, 4").
std::vector<int> Ranks(const stats::Section& section, const std::vector<int>& ordered);

}  // namespace kelbo::render
