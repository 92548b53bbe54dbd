#include "Teams.h"

#include <algorithm>

namespace kelbo::stats {

std::vector<Team> TeamTotals(const std::vector<Player>& players, bool pantsColours) {
  std::vector<Team> teams;
  for (std::size_t i = 0; i < players.size(); ++i) {
    const Player& p = players[i];
    if (p.team.empty() || p.spectator) continue;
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

}  // namespace kelbo::stats
