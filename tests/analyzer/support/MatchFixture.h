#pragma once

// Hand-built matches for the renderers' tests: every field the pages show, filled consistently
// (kills, deaths, victims and timelines from one list of events), with hostile names.
#include "analyzer/cli/CommandGrammar.h"
#include "analyzer/cli/OptionValues.h"
#include "analyzer/stats/Match.h"
#include "analyzer/stats/Series.h"

#include <algorithm>
#include <cstdint>
#include <map>

namespace kelbo::fixture {

inline const char* kHostileName = "<script>alert(1)</script>&\"";
inline const char* kHostileTitle = "The <b>Dark</b> Zone & \"co\"";

struct SectionBuilder {
  stats::Section s;

  int Add(const Text& name, int shirt, int pants, const Text& team = {}) {
    stats::Player p;
    p.name = name;
    p.shirt = shirt;
    p.pants = pants;
    p.team = team;
    p.slot = static_cast<int>(s.players.size());
    p.frags = 0;
    p.firstFrags = 0;
    p.timeline.push_back({0, 0});
    s.players.push_back(p);
    return static_cast<int>(s.players.size()) - 1;
  }
  void Score(int who, double time, int change) {
    stats::Player& p = s.players[static_cast<std::size_t>(who)];
    p.frags = *p.frags + change;
    p.timeline.push_back({time, *p.frags});
  }
  void Kill(int killer, int victim, const Text& weapon, double time) {
    stats::Player& k = s.players[static_cast<std::size_t>(killer)];
    stats::Player& v = s.players[static_cast<std::size_t>(victim)];
    const bool team = !k.team.empty() && k.team == v.team;
    if (team) {
      ++k.teamKills;
    } else {
      ++k.kills;
      ++k.killsByWeapon[weapon];
    }
    ++v.deaths;
    ++v.deathsByWeapon[weapon];
    k.victims.Add(victim, 1);
    k.victimsByWeapon[weapon].Add(victim, 1);
    if (std::find(s.weapons.begin(), s.weapons.end(), weapon) == s.weapons.end()) {
      s.weapons.push_back(weapon);
    }
    Score(killer, time, team ? -1 : 1);
  }
  void Suicide(int who, double time, bool world) {
    stats::Player& p = s.players[static_cast<std::size_t>(who)];
    ++p.suicides;
    ++p.deaths;
    if (world) ++p.worldDeaths;
    Score(who, time, -1);
  }
  void Teams() {
    std::map<Text, int> index;
    for (std::size_t i = 0; i < s.players.size(); ++i) {
      const stats::Player& p = s.players[i];
      if (p.team.empty()) continue;
      auto [it, fresh] = index.emplace(p.team, static_cast<int>(s.teams.size()));
      if (fresh) s.teams.push_back({p.team, p.pants, {}, 0, 0, 0, 0});
      stats::Team& t = s.teams[static_cast<std::size_t>(it->second)];
      t.members.push_back(static_cast<int>(i));
      t.frags += p.ShownFrags();
      t.kills += p.kills;
      t.deaths += p.deaths;
      t.teamKills += p.teamKills;
    }
  }
};

// A deterministic scramble, so the fixture looks like a match without a random seed.
inline std::uint32_t Next(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

inline stats::Section DeathmatchSection(const Text& map, const Text& title, double duration,
                                        std::uint32_t seed, bool teams,
                                        const Text& second = kHostileName) {
  SectionBuilder b;
  b.s.map = map;
  b.s.title = title;
  b.s.deathmatch = true;
  b.s.teamplay = teams;
  b.s.duration = duration;
  b.s.maxClients = 16;
  const Text red = teams ? "red" : "", blue = teams ? "blue" : "";
  const int players[] = {
      b.Add("Reaper", 4, 4, red),
      b.Add(second, 13, 13, blue),
      // "Sarge" in the alternate font: high-bit letters.
      b.Add("\xD3\xE1\xF2\xE7\xE5", 12, 4, red),
      b.Add("Grunt [x]", 2, 13, blue),
      b.Add("Ogre", 3, 4, red),
      b.Add("Vore", 11, 13, blue),
  };
  b.Add("spectator", 0, 0);  // a null player: no frags, kills or deaths
  const char* const weapons[] = {"rocket launcher",  "lightning gun", "super shotgun",
                                 "grenade launcher", "super nailgun", "axe"};
  std::uint32_t state = seed;
  const int events = 90;
  for (int e = 0; e < events; ++e) {
    const double time = duration * (e + 1) / (events + 2);
    // Skewed draws: the first players kill more, the first weapons are used more.
    const std::uint32_t k = std::min(Next(state) % 6, Next(state) % 6);
    std::uint32_t v = Next(state) % 6;
    // Teams alternate red and blue: mostly an odd step away, an opponent.
    if (teams && v % 2 == k % 2 && Next(state) % 8 != 0) v = (k + 1 + 2 * (Next(state) % 3)) % 6;
    const int killer = players[k];
    const int victim = players[v];
    const char* weapon = weapons[std::min(Next(state) % 6, Next(state) % 6)];
    if (victim == killer) {
      b.Suicide(killer, time, Next(state) % 2 == 0);
    } else {
      b.Kill(killer, victim, weapon, time);
    }
  }
  if (teams) b.Teams();
  return b.s;
}

// One QuakeWorld demo of a team game, or (series) three demos on two maps with a map change
// in the third and a cut-off last block. Not hostile: plain names and titles, for pictures.
inline stats::Match RichMatch(bool series, bool hostile = true) {
  const Text other = hostile ? kHostileName : "Shambler";
  stats::Match m;
  stats::Demo first;
  first.file = series ? "/demos/final1.qwd" : "/demos/final.qwd";
  first.format = DemoFormat::QuakeWorld;
  first.protocol = 28;
  first.sections.push_back(
      DeathmatchSection("dm6", hostile ? kHostileTitle : "The Dark Zone", 612.5, 7, true, other));
  // One player whose obituaries and scoreboard disagree.
  first.sections[0].players[3].fragDifference = -2;
  first.sections[0].warnings.push_back(
      "Grunt [x]: the obituaries give 2 fewer frags than the "
      "scoreboard");
  for (int i = 0; i < 8; ++i) {
    first.console.push_back({1.5 * i, stats::ConsoleLine::Kind::Plain, "Reaper entered the game"});
  }
  first.console.push_back(
      {20, stats::ConsoleLine::Kind::Obituary, "Reaper rides " + other + "'s rocket"});
  first.console.push_back(
      {21.25, stats::ConsoleLine::Kind::Chat, "\x01" + other + ": gg <b>no re</b>"});
  first.console.push_back({30, stats::ConsoleLine::Kind::Centre, "\xC6\xE9\xE7\xE8\xF4!"});
  m.demos.push_back(first);
  if (series) {
    stats::Demo second;
    second.file = "/demos/final2.qwd";
    second.format = DemoFormat::QuakeWorld;
    second.protocol = 28;
    second.cutOff = true;
    second.sections.push_back(
        DeathmatchSection("e1m2", "Castle of the Damned", 301, 99, true, other));
    second.sections.push_back(DeathmatchSection("dm4", "The Bad Place", 455, 1234, true, other));
    second.cutOffReason = "the last block announces 295 bytes but only 140 remain";
    second.warnings.push_back("is cut off (" + second.cutOffReason + ")");
    m.demos.push_back(second);
    m.warnings.push_back("/demos/final3.qwd could not be read: not a demo");
  }
  // Combined: players joined by name over every section.
  SectionBuilder all;
  std::map<Text, int> byName;
  double offset = 0;
  for (const stats::Demo& d : m.demos) {
    for (const stats::Section& s : d.sections) {
      for (const stats::Player& p : s.players) {
        auto [it, fresh] = byName.emplace(p.name, static_cast<int>(all.s.players.size()));
        if (fresh) {
          stats::Player q = p;
          q.frags = 0;
          q.kills = q.deaths = q.suicides = q.teamKills = q.worldDeaths = 0;
          q.killsByWeapon.clear();
          q.victims.clear();
          q.victimsByWeapon.clear();
          q.timeline.clear();
          q.fragDifference.reset();
          all.s.players.push_back(q);
        }
      }
    }
  }
  for (const stats::Demo& d : m.demos) {
    for (const stats::Section& s : d.sections) {
      for (const stats::Player& p : s.players) {
        stats::Player& q = all.s.players[static_cast<std::size_t>(byName[p.name])];
        q.frags = *q.frags + p.ShownFrags();
        q.kills += p.kills;
        q.deaths += p.deaths;
        q.suicides += p.suicides;
        q.teamKills += p.teamKills;
        for (const auto& [w, n] : p.killsByWeapon) q.killsByWeapon[w] += n;
        const auto joined = [&](int v) {
          return byName[s.players[static_cast<std::size_t>(v)].name];
        };
        for (const auto& e : p.victims) q.victims.Add(joined(e.victim), e.kills);
        for (const auto& [w, list] : p.victimsByWeapon) {
          auto& into = q.victimsByWeapon[w];
          for (const auto& e : list) into.Add(joined(e.victim), e.kills);
        }
      }
      for (const Text& w : s.weapons) {
        if (std::find(all.s.weapons.begin(), all.s.weapons.end(), w) == all.s.weapons.end()) {
          all.s.weapons.push_back(w);
        }
      }
      offset += s.duration;
    }
  }
  all.s.duration = offset;
  all.s.teamplay = true;
  all.Teams();
  m.combined = all.s;
  return m;
}

// A match of one demo of one section.
// A crowded public server: `count` players, names of many lengths, kills spread unevenly over
// the match and the weapons, for the kill chart and the graphs at their largest.
inline stats::Section CrowdSection(int count) {
  static const char* const kWeapons[] = {"rocket launcher",  "super shotgun", "lightning gun",
                                         "grenade launcher", "nailgun",       "axe"};
  static const char* const kParts[] = {"Ranger", "xX_",    "Quad", "Grunt",    "Deathknight",
                                       "Zombie", "[Clan]", "Vore", "Shambler", "_Xx"};
  SectionBuilder b;
  b.s.map = "dm3";
  b.s.title = "The Abandoned Base";
  b.s.deathmatch = true;
  b.s.duration = 1200;
  for (int i = 0; i < count; ++i) {
    Text name = kParts[i % 10];
    for (int k = 0; k < i % 4; ++k) name += kParts[(i * 7 + k) % 10];
    b.Add(name + std::to_string(i), i % 14, (i * 5) % 14);
  }
  // A fixed sequence: every player kills someone, the first ones most.
  unsigned seed = 12345;
  for (int n = 0; n < count * 12; ++n) {
    seed = seed * 1103515245u + 12345u;
    const int killer = static_cast<int>((seed >> 8) % static_cast<unsigned>(count)) *
                       static_cast<int>((seed >> 20) % 3 + 1) % count;
    const int victim =
        (killer + 1 + static_cast<int>((seed >> 4) % static_cast<unsigned>(count - 1))) % count;
    b.Kill(killer, victim, kWeapons[(seed >> 12) % 6], 1200.0 * n / (count * 12));
  }
  return b.s;
}

inline stats::Match OneSection(const stats::Section& s) {
  stats::Demo d;
  d.file = "/d/x.dem";
  d.protocol = 15;
  d.sections.push_back(s);
  stats::Match m;
  m.demos.push_back(d);
  m.combined = s;
  return m;
}

// The players shown, left in the match as the analyzer leaves them before it renders.
inline stats::Match AsShown(stats::Match m, const cli::AnalyzerRequest& r) {
  const cli::OptionValues values = cli::ReadOptionValues(r);
  for (stats::Demo& d : m.demos) {
    for (stats::Section& s : d.sections) {
      s = stats::ShownPlayers(s, r.keepNullplayers, values.topPlayers);
    }
  }
  m.combined = stats::ShownPlayers(m.combined, r.keepNullplayers, values.topPlayers);
  return m;
}

}  // namespace kelbo::fixture
