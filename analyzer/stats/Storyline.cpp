/*
 * Copies what a StoryCounter gathered into a section, then derives the rivals from the kill chart
 * and the lead from a sweep over the players' frag steps in time order. WriteStory fixes the order
 * of work: stories are reset and last-kill numbers filled in before ChooseRivals reads them, and
 * FindLead then adds to the same stories. ChooseRivals and FindLead clear their own results first,
 * so either can be run again.
 */
#include "Storyline.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace kelbo::stats {

// `end` must be neither negative nor NaN, as std::clamp needs ordered bounds; FindLead checks that
// before calling. A time that is not finite becomes 0, and a point before the join moves up to it.
void ForEachFragStep(const Player& p, double end, const std::function<void(double, int)>& visit) {
  const auto clampTime = [end](double t) { return std::isfinite(t) ? std::clamp(t, 0.0, end) : 0; };
  const double join = clampTime(p.joinTime);
  // What they had when they joined: the scoreboard's first value, or 0 where the death
  // messages count.
  visit(join, p.frags.has_value() ? p.firstFrags.value_or(0) : 0);
  for (const FragPoint& point : p.timeline) {
    visit(std::max(join, clampTime(point.time)), point.frags);
  }
  visit(end, p.ShownFrags());
}

void WriteStory(Section& s, const StoryCounter& counted) {
  const std::size_t count = s.players.size();
  const std::vector<KillRun>& runs = counted.Runs();
  for (std::size_t i = 0; i < count; ++i) {
    s.players[i].story = PlayerStory{};
    // The counter's row reaches only to the highest index it met, so players beyond it keep an
    // empty run.
    if (i < runs.size()) s.players[i].story.run = runs[i];
  }
  for (const auto& [pair, order] : counted.LastKills()) {
    const auto killer = static_cast<std::size_t>(pair >> 32);
    const auto victim = static_cast<std::size_t>(pair & 0xFFFFFFFFu);
    if (killer >= count || victim >= count) continue;
    s.players[killer].story.RaiseLastKill(static_cast<int>(victim), order);
  }
  s.story = SectionStory{};
  s.story.killsCounted = counted.Counted();
  if (const auto& first = counted.FirstKill();
      first && static_cast<std::size_t>(first->killer) < count) {
    FirstBlood blood{s.players[static_cast<std::size_t>(first->killer)].name, std::nullopt,
                     first->time};
    if (first->victim >= 0 && static_cast<std::size_t>(first->victim) < count) {
      blood.victim = s.players[static_cast<std::size_t>(first->victim)].name;
    }
    s.story.firstBlood = std::move(blood);
  }
  ChooseRivals(s);
  FindLead(s);
}

void ChooseRivals(Section& s) {
  const std::size_t count = s.players.size();
  struct Best {
    int n = 0;
    std::uint32_t order = 0;
    std::size_t who = 0;
  };
  // Counts only grow, so of those level the first to reach the count made their last kill
  // first.
  const auto better = [](const Best& b, int n, std::uint32_t order) {
    // If one player's third kill of a victim has order 10 and another's third has order 14, the
    // first is the nemesis; a fourth kill by the other would outweigh the order.
    return n > b.n || (n == b.n && n > 0 && order < b.order);
  };
  std::vector<Best> nemesis(count), favourite(count);
  for (std::size_t k = 0; k < count; ++k) {
    const Player& killer = s.players[k];
    for (const VictimRow::Entry& met : killer.victims) {
      const auto v = static_cast<std::size_t>(met.victim);
      const int n = met.kills;
      // A negative victim becomes a huge index and fails the first test, which also keeps
      // nemesis[v] in range. Kills of oneself make no rival.
      if (v >= count || k == v || n <= 0) continue;
      const std::uint32_t order = killer.story.LastKillOf(met.victim);
      if (better(favourite[k], n, order)) favourite[k] = {n, order, v};
      if (better(nemesis[v], n, order)) nemesis[v] = {n, order, k};
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    PlayerStory& story = s.players[i].story;
    story.nemesis.reset();
    story.favouriteVictim.reset();
    if (nemesis[i].n > 0) story.nemesis = s.players[nemesis[i].who].name;
    if (favourite[i].n > 0) story.favouriteVictim = s.players[favourite[i].who].name;
  }
}

void FindLead(Section& s) {
  SectionStory& story = s.story;
  story.lead.clear();
  story.leadChanges = 0;
  for (Player& p : s.players) p.story.secondsLeading = 0;
  const double end = s.duration;
  if (!std::isfinite(end) || end <= 0) return;
  struct Step {
    double time;
    std::size_t player;
    int frags;
  };
  std::vector<Step> steps;
  for (std::size_t i = 0; i < s.players.size(); ++i) {
    if (s.players[i].IsNullPlayer()) continue;
    ForEachFragStep(s.players[i], end, [&steps, i](double t, int frags) {
      steps.push_back({t, i, frags});
    });
  }
  // Each player's steps keep their order: of two at one moment the later one holds.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const Step& a, const Step& b) { return a.time < b.time; });
  std::vector<std::optional<int>> frags(s.players.size());
  // Who has each number of frags now: the leader is the one alone on the most, found without
  // going through every player at every step.
  std::map<int, std::set<std::size_t>> holders;
  std::optional<std::size_t> leader, lastLeader;
  double since = 0;
  // Credits the time since the last step to the leader of that time, so it must run before the
  // steps at `until` change who leads.
  const auto hold = [&](double until) {
    if (!leader || until <= since) return;
    s.players[*leader].story.secondsLeading += until - since;
    const Text& name = s.players[*leader].name;
    // The exact comparison works because `to` and `since` were set from the same value. A leader
    // kept over 0..10 and 10..25 gets one span, 0..25; a tie in between leaves a gap and starts a
    // new one.
    if (!story.lead.empty() && story.lead.back().leader == name && story.lead.back().to == since) {
      story.lead.back().to = until;
    } else {
      story.lead.push_back({since, until, name});
    }
  };
  for (std::size_t k = 0; k < steps.size();) {
    const double t = steps[k].time;
    hold(t);
    // All steps of one moment are applied before the leader is looked up. If two players level on
    // 5 go to 6 and 7 at once, only the one on 7 ever leads.
    for (; k < steps.size() && steps[k].time == t; ++k) {
      const Step& step = steps[k];
      if (const std::optional<int>& had = frags[step.player]) {
        const auto at = holders.find(*had);
        at->second.erase(step.player);
        // Empty sets must go, or the last key would no longer be the most frags held now.
        if (at->second.empty()) holders.erase(at);
      }
      frags[step.player] = step.frags;
      holders[step.frags].insert(step.player);
    }
    // Alone on the most frags, or no one.
    leader.reset();
    if (!holders.empty() && holders.rbegin()->second.size() == 1) {
      leader = *holders.rbegin()->second.begin();
    }
    // `lastLeader` outlives ties: A, tie, A is no change, and A, tie, B is one. The first leader
    // of a section counts as none.
    if (leader && lastLeader && *leader != *lastLeader) ++story.leadChanges;
    if (leader) lastLeader = leader;
    since = t;
  }
  hold(end);
  story.lead.shrink_to_fit();  // kept with the section until the reports are written
}

}  // namespace kelbo::stats
