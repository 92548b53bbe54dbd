/*
 * Adds players up into teams and ranks a section by frags, as teams where it has them and
 * otherwise player by player. SectionResult reads the teams stored in the section, so they must be
 * filled in before it is called.
 */
#include "Teams.h"

#include <algorithm>

namespace kelbo::stats {

std::vector<Team> TeamTotals(const std::vector<Player>& players, bool pantsColours) {
  std::vector<Team> teams;
  for (std::size_t i = 0; i < players.size(); ++i) {
    const Player& p = players[i];
    if (p.team.empty() || p.spectator) continue;
    // Teams stand in the order their first member appears, and that member's pants give the
    // colour.
    auto t = std::find_if(teams.begin(), teams.end(),
                          [&p](const Team& team) { return team.name == p.team; });
    if (t == teams.end()) {
      t = teams.insert(teams.end(), Team{});
      t->name = p.team;
      if (pantsColours) t->colour = p.pants;
    }
    t->members.push_back(static_cast<int>(i));
    t->frags += p.ShownFrags();
    t->kills += p.kills;
    t->deaths += p.deaths;
    t->teamKills += p.teamKills;
    t->captures += p.captures;
    t->flagPickups += p.flagPickups;
    t->flagReturns += p.flagReturns;
    t->carrierKills += p.carrierKills;
  }
  return teams;
}

Result SectionResult(const Section& s) {
  Result r;
  r.teams = !s.teams.empty();
  if (r.teams) {
    for (const Team& t : s.teams) r.score.emplace_back(t.name, t.frags);
  } else {
    for (const Player& p : s.players) {
      if (!p.spectator && !p.IsNullPlayer()) r.score.emplace_back(p.name, p.ShownFrags());
    }
  }
  std::stable_sort(r.score.begin(), r.score.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (r.score.empty()) return r;
  // Only a tie for first place matters: 30, 30, 12 has no winner and margin 0. With a single entry
  // the margin is its whole score.
  const bool tie = r.score.size() > 1 && r.score[1].second == r.score[0].second;
  if (!tie) r.winner = r.score[0].first;
  r.margin = r.score[0].second - (r.score.size() > 1 ? r.score[1].second : 0);
  return r;
}

Text ScoreLine(const Result& r, Text (*name)(const Text&)) {
  Text line;
  for (std::size_t i = 0; i < r.score.size(); ++i) {
    const Text frags = std::to_string(r.score[i].second);
    // Only the first entry has its name before the frags: scores of 10, 7 and 5 read "A 10 : 7 B :
    // 5 C".
    line += i == 0 ? name(r.score[i].first) + " " + frags
                   : " : " + frags + " " + name(r.score[i].first);
  }
  return line;
}

}  // namespace kelbo::stats
