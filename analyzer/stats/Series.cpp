/*
 * Picks the demos that form one numbered series and folds their sections into a single one, with
 * aliases joining players who go by several names. SeriesMembers chooses files by the number that
 * ends their names, and Combine then adds the sections up in order, each shifted by the seconds
 * already combined. Player indexes count within one section, so they are carried over by way of
 * the joined name. ShownPlayers cuts the players down and renumbers them for output; it throws the
 * last kills away, so it has to come after the rivals are chosen.
 */
#include "Series.h"

#include "Names.h"
#include "OwnStats.h"
#include "Storyline.h"
#include "Teams.h"
#include "Timeline.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <numeric>
#include <set>

namespace kelbo::stats {
namespace {

struct Numbered {
  Text base;    // the stem without its trailing digits
  Text digits;  // the trailing number as written
  Text extension;
};

// Cuts at the last dot, then walks back over the digits: "dm6_02.mvd" gives "dm6_", "02" and
// ".mvd". A stem that ends in no digit gives nothing; one of digits alone has an empty base.
std::optional<Numbered> Split(const Text& name) {
  const std::size_t dot = name.rfind('.');
  const Text stem = dot == Text::npos ? name : name.substr(0, dot);
  std::size_t at = stem.size();
  while (at > 0 && std::isdigit(static_cast<unsigned char>(stem[at - 1]))) --at;
  if (at == stem.size()) return std::nullopt;
  return Numbered{stem.substr(0, at), stem.substr(at),
                  dot == Text::npos ? Text() : name.substr(dot)};
}

// A trailing number's value: its digits without leading zeros, "0" for nought. Numbers may be
// of any length, so they are kept as digits.
Text ValueOf(const Text& digits) {
  const std::size_t nz = digits.find_first_not_of('0');
  return nz == Text::npos ? Text("0") : digits.substr(nz);
}

// Holds only for values without leading zeros, as ValueOf gives them: the longer is then the
// larger, so "9" comes before "10", which plain text order would turn round.
bool ValueBefore(const Text& a, const Text& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Adds one by hand, carrying over the nines from the right: "199" becomes "200", while "99" runs
// out of digits as "00" and gets a 1 in front.
Text Next(Text value) {
  std::size_t at = value.size();
  while (at > 0 && value[at - 1] == '9') value[--at] = '0';
  if (at == 0) return "1" + value;
  ++value[at - 1];
  return value;
}

// Borrows through the trailing zeros: "100" becomes "099" and then loses the zero in front. With
// "0" turned away and no leading zeros, some digit above 0 is there to stop the loop.
std::optional<Text> Previous(Text value) {
  if (value == "0") return std::nullopt;
  std::size_t at = value.size();
  while (value[at - 1] == '0') value[--at] = '9';
  --value[at - 1];
  if (value.size() > 1 && value[0] == '0') value.erase(0, 1);
  return value;
}

// By value; one value written two ways ("01", "1") in the order of the text.
bool NumberBefore(const Text& a, const Text& b) {
  const Text va = ValueOf(a), vb = ValueOf(b);
  if (va != vb) return ValueBefore(va, vb);
  return a < b;
}

void Add(ByWeapon<int>& into, const ByWeapon<int>& from) {
  for (const auto& [k, n] : from) into[k] += n;
}

}  // namespace

// The named demo comes first whatever its number, and alone if it has none; the others follow by
// number. For "a2.dem" beside "a1.dem", "a3.dem" and "a5.dem" the result is 2, 1, 3: the missing 4
// ends the run.
std::vector<Text> SeriesMembers(const Text& named, const std::vector<Text>& folderEntries) {
  std::vector<Text> members{named};
  const std::optional<Numbered> me = Split(named);
  if (!me) return members;
  std::vector<std::pair<Text, Text>> others;  // digits, name
  std::set<Text, decltype(&ValueBefore)> values(&ValueBefore);
  for (const Text& entry : folderEntries) {
    if (entry == named) continue;
    const std::optional<Numbered> n = Split(entry);
    if (n && n->base == me->base && n->extension == me->extension) {
      others.emplace_back(n->digits, entry);
      values.insert(ValueOf(n->digits));
    }
  }
  // The run of numbers with no gap around the named demo's own.
  const Text mine = ValueOf(me->digits);
  Text lowest = mine, highest = mine;
  for (std::optional<Text> v = Previous(mine); v && values.count(*v) > 0; v = Previous(*v)) {
    lowest = *v;
  }
  for (Text v = Next(mine); values.count(v) > 0; v = Next(v)) highest = v;
  // Compared by value, so each spelling of a number within the run stays, "1" as well as "01".
  std::erase_if(others, [&](const auto& o) {
    const Text v = ValueOf(o.first);
    return ValueBefore(v, lowest) || ValueBefore(highest, v);
  });
  std::sort(others.begin(), others.end(),
            [](const auto& a, const auto& b) { return NumberBefore(a.first, b.first); });
  for (const auto& [digits, name] : others) members.push_back(name);
  return members;
}

std::set<Text> PlayerNames(const Demo& demo, const std::vector<Alias>& aliases) {
  std::set<Text> names;
  for (const Section& s : demo.sections) {
    for (const Player& p : s.players) {
      if (!p.spectator) names.insert(JoinedName(p.name, aliases));
    }
  }
  return names;
}

// `names` must already be joined by the same aliases, as PlayerNames gives them, or a renamed
// player would not be found. Spectators count on neither side.
bool SharesAPlayer(const Demo& demo, const std::set<Text>& names,
                   const std::vector<Alias>& aliases) {
  for (const Section& s : demo.sections) {
    for (const Player& p : s.players) {
      if (!p.spectator && names.count(JoinedName(p.name, aliases)) > 0) return true;
    }
  }
  return false;
}

// An alias may write the name as raw bytes, masked, or as plain ASCII; one of the three is enough.
bool Matches(const Alias& alias, const Text& name) {
  return alias.from == name || alias.from == MaskedText(name) || alias.from == ReadableName(name);
}

// Spectators count here, so an alias that fits only a spectator is not reported.
std::vector<Alias> UnmatchedAliases(const std::vector<Demo>& demos,
                                    const std::vector<Alias>& aliases) {
  std::vector<Alias> unmatched;
  for (const Alias& a : aliases) {
    const auto named = [&a](const Player& p) { return Matches(a, p.name); };
    const bool matched = std::any_of(demos.begin(), demos.end(), [&](const Demo& d) {
      return std::any_of(d.sections.begin(), d.sections.end(), [&](const Section& s) {
        return std::any_of(s.players.begin(), s.players.end(), named);
      });
    });
    if (!matched) unmatched.push_back(a);
  }
  return unmatched;
}

// The first alias that fits decides, and its target is not looked up again: with A to B and B to
// C, A becomes B.
Text JoinedName(const Text& name, const std::vector<Alias>& aliases) {
  for (const Alias& a : aliases) {
    if (Matches(a, name)) return a.to;
  }
  return name;
}

Section Combine(const std::vector<Demo>& demos, const std::vector<Alias>& aliases) {
  Section all;
  std::map<Text, int> index;
  // The name's index in the combined section, the player being added at first sight. After the
  // first pass below it only looks up, which keeps the reference `c` valid in the second: a
  // growing vector would leave it dangling.
  const auto playerOf = [&](const Text& name) {
    const Text key = JoinedName(name, aliases);
    const auto [it, added] = index.emplace(key, static_cast<int>(all.players.size()));
    if (added) {
      Player p;
      p.name = key;
      all.players.push_back(std::move(p));
    }
    return it->second;
  };
  // First every name, so the timelines can be sized once.
  std::vector<std::size_t> points;
  for (const Demo& d : demos) {
    for (const Section& s : d.sections) {
      for (const Player& p : s.players) {
        const auto i = static_cast<std::size_t>(playerOf(p.name));
        points.resize(all.players.size());
        points[i] += p.timeline.size();
      }
    }
  }
  const std::size_t count = all.players.size();
  for (std::size_t i = 0; i < count; ++i) {
    all.players[i].timeline.reserve(std::min(points[i], kTimelinePointLimit));
  }
  // Each player's frags from the sections already done, from which the next section's line goes
  // on.
  std::vector<int> carried(count, 0);
  std::vector<bool> seen(count, false);
  std::set<Text> maps, weapons;
  std::uint32_t killsBefore = 0;  // the order numbers of the sections' kills run on
  for (const Demo& d : demos) {
    for (const Section& s : d.sections) {
      // Each map once, in the order first played.
      if (!s.map.empty() && maps.insert(s.map).second) {
        all.map += (all.map.empty() ? "" : ", ") + s.map;
      }
      all.deathmatch = all.deathmatch || s.deathmatch;
      all.teamplay = all.teamplay || s.teamplay;
      for (const Text& w : s.weapons) {
        if (weapons.insert(w).second) all.weapons.push_back(w);
      }
      // Only the first section that has one counts. The duration is still the sum of the sections
      // before, so a kill 5 seconds into a section that starts at 600 is placed at 605.
      if (!all.story.firstBlood && s.story.firstBlood) {
        FirstBlood blood = *s.story.firstBlood;
        blood.killer = JoinedName(blood.killer, aliases);
        if (blood.victim) blood.victim = JoinedName(*blood.victim, aliases);
        blood.time += all.duration;
        all.story.firstBlood = std::move(blood);
      }
      for (const Player& p : s.players) {
        const auto at = static_cast<std::size_t>(playerOf(p.name));
        Player& c = all.players[at];
        // The first known value stays; a colour below 0 counts as not known yet.
        if (c.team.empty()) c.team = p.team;
        if (c.shirt < 0) c.shirt = p.shirt;
        if (c.pants < 0) c.pants = p.pants;
        c.spectator = c.spectator || p.spectator;
        // A player with no score in any section keeps none, instead of a 0. Sections that lack one
        // are made up for in the last pass, when it is settled whether there is a score to add to.
        if (p.frags) {
          c.frags = c.frags.value_or(0) + p.ShownFrags();
          if (!c.firstFrags) c.firstFrags = p.firstFrags;
        }
        c.kills += p.kills;
        c.deaths += p.deaths;
        c.suicides += p.suicides;
        c.worldDeaths += p.worldDeaths;
        c.teamKills += p.teamKills;
        c.obituaryFrags += p.obituaryFrags;
        c.captures += p.captures;
        c.flagPickups += p.flagPickups;
        c.flagReturns += p.flagReturns;
        c.carrierKills += p.carrierKills;
        AddOwn(c.own, p.own);
        Add(c.killsByWeapon, p.killsByWeapon);
        Add(c.deathsByWeapon, p.deathsByWeapon);
        // From an index in this section to the combined one. The range is not checked here, so
        // callers do it first.
        const auto joined = [&](int v) {
          return playerOf(s.players[static_cast<std::size_t>(v)].name);
        };
        for (const VictimRow::Entry& e : p.victims) {
          // The cast makes a negative index huge, so one comparison turns away both ends.
          if (static_cast<std::size_t>(e.victim) < s.players.size()) {
            c.victims.Add(joined(e.victim), e.kills);
          }
        }
        for (const auto& [weapon, row] : p.victimsByWeapon) {
          VictimRow& into = c.victimsByWeapon[weapon];
          for (const VictimRow::Entry& e : row) {
            if (static_cast<std::size_t>(e.victim) < s.players.size()) {
              into.Add(joined(e.victim), e.kills);
            }
          }
        }
        // The run's line goes on from what the player had before this section.
        const double offset = all.duration;
        // The player's kills go on from where the sections before left them.
        c.story.run.Then(p.story.run, offset);
        // An order of 0 is skipped before the shift, which would make it look like a real kill's
        // number. Kill 3 of a section that follows 40 counted kills becomes 43.
        for (const PlayerStory::LastKill& k : p.story.lastKillOf) {
          if (k.order == 0 || static_cast<std::size_t>(k.victim) >= s.players.size()) continue;
          c.story.RaiseLastKill(playerOf(s.players[static_cast<std::size_t>(k.victim)].name),
                                killsBefore + k.order);
        }
        // Taken from the first section the player appears in; later ones leave it alone.
        if (!seen[at]) c.joinTime = offset + p.joinTime;
        seen[at] = true;
        // With 12 frags carried, a point of 3 at second 40 of a section that starts at 600 lands
        // at 640 with 15. The carried sum is raised only after the points are written, or the
        // section would count twice.
        for (const FragPoint& f : p.timeline) {
          c.timeline.push_back({offset + f.time, carried[at] + f.frags});
        }
        BoundTimeline(c.timeline);
        carried[at] += p.ShownFrags();
        c.secondsInGame += p.secondsInGame;
        if (p.fragDifference) c.fragDifference = c.fragDifference.value_or(0) + *p.fragDifference;
      }
      // Moved on only after the section's last player: the offsets and kill orders above need the
      // sums of the sections before.
      all.duration += s.duration;
      killsBefore += s.story.killsCounted;
      all.holes += s.holes;
      all.holeSeconds += s.holeSeconds;
      all.unnamedVictims += s.unnamedVictims;
    }
  }
  // Players without a scoreboard in some sections: the death messages fill in their frags.
  for (const Demo& d : demos) {
    for (const Section& s : d.sections) {
      for (const Player& p : s.players) {
        Player& c = all.players[playerOf(p.name)];
        // Someone with 20 on the scoreboard in one section and 4 by the death messages in another
        // ends at 24.
        if (c.frags && !p.frags) *c.frags += p.obituaryFrags;
      }
    }
  }
  for (Player& p : all.players) {
    p.killsByWeapon.shrink_to_fit();
    p.deathsByWeapon.shrink_to_fit();
    p.victimsByWeapon.shrink_to_fit();
  }
  // These work from the combined players, so they wait until the pass above has completed the
  // frags.
  if (all.teamplay) all.teams = TeamTotals(all.players, false);
  ChooseRivals(all);
  FindLead(all);
  return all;
}

// Renames without merging: two players joined to one name stay two entries, and indexes into the
// players still hold. The story keeps names of its own, which would go on showing the old ones if
// left out.
void JoinNames(Section& section, const std::vector<Alias>& aliases) {
  for (Player& p : section.players) {
    p.name = JoinedName(p.name, aliases);
    for (std::optional<Text>* rival : {&p.story.nemesis, &p.story.favouriteVictim}) {
      if (*rival) **rival = JoinedName(**rival, aliases);
    }
  }
  if (FirstBlood* blood = section.story.firstBlood ? &*section.story.firstBlood : nullptr) {
    blood->killer = JoinedName(blood->killer, aliases);
    if (blood->victim) blood->victim = JoinedName(*blood->victim, aliases);
  }
  for (LeadSpan& span : section.story.lead) span.leader = JoinedName(span.leader, aliases);
}

// Sorting by frags serves only to find the cut; those kept stay in their old order. With frags 5,
// 9, 7, 7 and a `top` of 2, the tie at 7 widens the cut to three, and players 1, 2, 3 become 0, 1,
// 2.
Section ShownPlayers(Section section, bool keepNull, std::optional<int> top) {
  std::vector<int> order(section.players.size());
  std::iota(order.begin(), order.end(), 0);
  if (!keepNull) {
    std::erase_if(order, [&](int i) { return section.players[i].IsNullPlayer(); });
  }
  if (top) {
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return section.players[a].ShownFrags() > section.players[b].ShownFrags();
    });
    // Whoever is level with the last one in is in too: the cut never parts equal frags.
    std::size_t keep = std::min(order.size(), static_cast<std::size_t>(std::max(0, *top)));
    // A `top` of 0 or less keeps nobody, and the first test then stops the look at the place
    // before.
    while (keep > 0 && keep < order.size() &&
           section.players[order[keep]].ShownFrags() ==
               section.players[order[keep - 1]].ShownFrags()) {
      ++keep;
    }
    order.resize(keep);
    // Rising indexes again: without this a move below could overwrite a player still waiting to be
    // moved.
    std::sort(order.begin(), order.end());
  }
  // A player left out keeps the -1.
  std::vector<int> newIndex(section.players.size(), -1);
  for (std::size_t k = 0; k < order.size(); ++k) newIndex[order[k]] = static_cast<int>(k);
  // Everything moves up in place, shown players and victim rows alike: `order` rises, so each
  // goes to a place at or before its own, and a long demo's sections, all waiting for their
  // reports, are not copied once more.
  const std::size_t shown = order.size();
  const auto remap = [&](VictimRow& row) {
    row.Renumber([&](int v) {
      return v >= 0 && static_cast<std::size_t>(v) < newIndex.size() ? newIndex[v] : -1;
    });
  };
  for (std::size_t k = 0; k < shown; ++k) {
    const auto from = static_cast<std::size_t>(order[k]);
    // A player already in place is left alone, as moving one onto itself could lose its contents.
    if (from != k) section.players[k] = std::move(section.players[from]);
    Player& p = section.players[k];
    remap(p.victims);
    for (auto [weapon, row] : p.victimsByWeapon) remap(row);
    // By the indexes before the choice, and no longer wanted: the rivals are chosen.
    p.story.lastKillOf = {};
  }
  section.players.resize(shown);
  // Hidden players leave the member lists only: a team stays even with no member left, and its
  // other values are not worked out anew.
  for (Team& t : section.teams) {
    std::vector<int> members;
    for (int m : t.members) {
      if (m >= 0 && m < static_cast<int>(newIndex.size()) && newIndex[m] >= 0) {
        members.push_back(newIndex[m]);
      }
    }
    t.members = std::move(members);
  }
  return section;
}

}  // namespace kelbo::stats
