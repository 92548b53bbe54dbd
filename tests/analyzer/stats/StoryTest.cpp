// The story's rules on hand-built kills, deaths and frag lines.
#include "analyzer/stats/Series.h"
#include "analyzer/stats/Story.h"
#include "analyzer/stats/Storyline.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace kelbo::stats {
namespace {

// One player's play, "K1.5" a kill of another at 1.5 s and "D" a death, summed up as the
// counter sums it, with the clock `shift` seconds behind.
KillRun Played(const std::vector<std::string>& events, double shift = 0) {
  StoryCounter counted;
  for (const std::string& e : events) {
    if (e == "D") {
      counted.Death(0);
    } else {
      counted.Kill(0, 1, std::stod(e.substr(1)) - shift);
    }
  }
  return counted.Runs().empty() ? KillRun{} : counted.Runs()[0];
}

struct RunCase {
  const char* what;
  std::vector<std::string> events;
  int streak, runs, best;
};

const RunCase kRunCases[] = {
    {"nothing", {}, 0, 0, 0},
    {"deaths only", {"D", "D"}, 0, 0, 0},
    {"one kill", {"K5"}, 1, 0, 0},
    {"three in three seconds", {"K0", "K1", "K2"}, 3, 1, 3},
    {"3.0 s apart exactly is still one run", {"K10", "K13", "K16"}, 3, 1, 3},
    {"a moment more than 3 s is two kills alone", {"K10", "K13.1"}, 2, 0, 0},
    {"a death ends the run and the streak", {"K0", "K1", "D", "K1.5"}, 2, 1, 2},
    {"a death first", {"D", "K0", "K1", "D", "K2", "K3", "K4"}, 3, 2, 3},
    {"two runs, the longer best", {"K0", "K2", "K4", "K9", "K10", "K20"}, 6, 2, 3},
    {"streaks across runs", {"K0", "K10", "K20", "D", "K21"}, 3, 0, 0},
};

TEST(Story, StreaksAndMultiKillRuns) {
  for (const RunCase& c : kRunCases) {
    const KillRun r = Played(c.events);
    EXPECT_EQ(r.longestStreak, c.streak) << c.what;
    EXPECT_EQ(r.runs, c.runs) << c.what;
    EXPECT_EQ(r.bestRun, c.best) << c.what;
  }
}

// A series joins its sections' summaries: cut anywhere, two stretches give what the whole
// gives, the later one's clock starting 100 s behind.
TEST(Story, AStretchCutAnywhereJoinsBackToTheWhole) {
  for (const RunCase& c : kRunCases) {
    const KillRun whole = Played(c.events);
    for (std::size_t cut = 0; cut <= c.events.size(); ++cut) {
      KillRun joined = Played({c.events.begin(), c.events.begin() + cut});
      joined.Then(Played({c.events.begin() + cut, c.events.end()}, 100), 100);
      const auto fields = [](const KillRun& r) {
        return std::tuple(r.longestStreak, r.runs, r.bestRun, r.head, r.tail, r.kills, r.died,
                          r.headRun, r.tailRun, r.oneRun);
      };
      EXPECT_EQ(fields(joined), fields(whole)) << c.what << ", cut at " << cut;
    }
  }
}

// A section of named players and the kills between them, counted in order.
struct Kill {
  int killer, victim;
  double time;
};

Section Counted(const std::vector<Text>& names, const std::vector<Kill>& kills,
                double duration = 60) {
  Section s;
  s.duration = duration;
  for (const Text& n : names) {
    Player p;
    p.name = n;
    s.players.push_back(p);
  }
  StoryCounter counted;
  for (const Kill& k : kills) {
    counted.Kill(k.killer, k.victim, k.time);
    if (k.victim < 0) continue;
    ++s.players[static_cast<std::size_t>(k.killer)].kills;
    s.players[static_cast<std::size_t>(k.killer)].victims.Add(k.victim, 1);
    ++s.players[static_cast<std::size_t>(k.victim)].deaths;
  }
  WriteStory(s, counted);
  return s;
}

TEST(Story, RivalsAreWhoKilledMostAndOfThoseLevelWhoGotThereFirst) {
  enum { A, B, C };
  struct Case {
    const char* what;
    std::vector<Kill> kills;
    int of;  // whose rivals
    std::optional<Text> nemesis, favourite;
  };
  const Case cases[] = {
      {"level on 2: B reached 2 first",
       {{A, C, 1}, {B, C, 2}, {B, C, 3}, {A, C, 4}},
       C,
       "B",
       std::nullopt},
      {"level on 2: A reached 2 first", {{B, C, 1}, {A, C, 2}, {A, C, 3}, {B, C, 4}}, C, "A", {}},
      {"the favourite: C reached 2 before B",
       {{A, B, 1}, {A, C, 2}, {A, C, 3}, {A, B, 4}, {C, A, 5}},
       A,
       "C",
       "C"},
      {"more kills beat an earlier start", {{A, B, 1}, {A, C, 2}, {A, C, 3}}, A, {}, "C"},
      {"a kill whose line named no victim is no one's", {{A, -1, 1}}, A, {}, {}},
  };
  for (const Case& c : cases) {
    const Section s = Counted({"A", "B", "C"}, c.kills);
    const PlayerStory& story = s.players[static_cast<std::size_t>(c.of)].story;
    EXPECT_EQ(story.nemesis, c.nemesis) << c.what;
    EXPECT_EQ(story.favouriteVictim, c.favourite) << c.what;
  }
}

TEST(Story, FirstBloodIsTheFirstKillOfAnother) {
  enum { A, B };
  const Section s = Counted({"A", "B"}, {{B, A, 4.5}, {A, B, 6}});
  ASSERT_TRUE(s.story.firstBlood);
  EXPECT_EQ(s.story.firstBlood->killer, "B");
  EXPECT_EQ(s.story.firstBlood->victim, "A");
  EXPECT_DOUBLE_EQ(s.story.firstBlood->time, 4.5);
  const Section unnamed = Counted({"A", "B"}, {{A, -1, 2}, {B, A, 3}});
  ASSERT_TRUE(unnamed.story.firstBlood);
  EXPECT_EQ(unnamed.story.firstBlood->killer, "A");
  EXPECT_FALSE(unnamed.story.firstBlood->victim);
  EXPECT_FALSE(Counted({"A"}, {}).story.firstBlood);
}

// A player whose frags-over-time line starts at `join` with `first` and steps at each point.
Player Line(const Text& name, std::vector<FragPoint> points, double join = 0, int first = 0) {
  Player p;
  p.name = name;
  p.joinTime = join;
  p.firstFrags = first;
  p.timeline = std::move(points);
  p.frags = p.timeline.empty() ? first : p.timeline.back().frags;
  p.kills = 1;  // no null player
  return p;
}

TEST(Story, TheLeadIsWhoWasAloneOnTheMostFrags) {
  struct Case {
    const char* what;
    std::vector<Player> players;
    std::vector<std::tuple<double, double, Text>> spans;
    int changes;
  };
  Player idle;
  idle.name = "idle";  // a null player: no frags, kills or deaths
  idle.frags = 0;
  idle.firstFrags = 0;
  const Case cases[] = {
      {"passed on through ties",
       {Line("A", {{10, 1}, {30, 2}, {35, 3}}), Line("B", {{20, 1}, {25, 2}})},
       {{10, 20, "A"}, {25, 30, "B"}, {35, 100, "A"}},
       2},
      {"taken back after a tie is no change",
       {Line("A", {{10, 1}, {30, 2}}), Line("B", {{20, 1}})},
       {{10, 20, "A"}, {30, 100, "A"}},
       0},
      {"a null player never leads",
       {Line("A", {{10, -1}}), Line("B", {{20, -1}}), idle},
       {{10, 20, "B"}},
       0},
      {"a line starts where its player joined, at their first frags",
       {Line("A", {{10, 1}}), Line("B", {}, 50, 5)},
       {{0, 50, "A"}, {50, 100, "B"}},
       1},
      {"two steps at one moment",
       {Line("A", {{10, 1}}), Line("B", {{10, 1}, {10, 2}})},
       {{10, 100, "B"}},
       0},
  };
  for (const Case& c : cases) {
    Section s;
    s.duration = 100;
    s.players = c.players;
    FindLead(s);
    std::vector<std::tuple<double, double, Text>> spans;
    for (const LeadSpan& span : s.story.lead) spans.emplace_back(span.from, span.to, span.leader);
    EXPECT_EQ(spans, c.spans) << c.what;
    EXPECT_EQ(s.story.leadChanges, c.changes) << c.what;
    double led = 0;
    for (const Player& p : s.players) led += p.story.secondsLeading;
    double spanned = 0;
    for (const auto& [from, to, who] : spans) spanned += to - from;
    EXPECT_DOUBLE_EQ(led, spanned) << c.what;
  }
}

// A series' story runs on over its sections: kills in order, the clock going on.
TEST(Story, ASeriesRunsOnAcrossItsSections) {
  enum { A, B, C };
  Demo first, second;
  // A's kill 1 s before the first demo's end and the next 0.5 s after the second's start are
  // one run. B and C's kills of C are level on 2: B's second came first, in the second demo,
  // though B's kill in the first came later in its demo than A's.
  first.sections.push_back(
      Counted({"A", "B", "C"}, {{A, C, 1}, {A, B, 2}, {A, B, 3}, {B, C, 58}, {A, B, 59}}));
  enum { C2, A2, B2 };
  second.sections.push_back(Counted({"C", "A", "B"}, {{A2, B2, 0.5}, {B2, C2, 1}, {A2, C2, 5}}));
  const Section all = Combine({first, second}, {});
  const auto named = [&all](const Text& n) -> const Player& {
    for (const Player& p : all.players) {
      if (p.name == n) return p;
    }
    ADD_FAILURE() << n;
    return all.players.front();
  };
  EXPECT_EQ(named("A").story.run.longestStreak, 6);
  EXPECT_EQ(named("A").story.run.runs, 2);
  EXPECT_EQ(named("A").story.run.bestRun, 3);
  EXPECT_EQ(named("C").story.nemesis, "B");
  EXPECT_EQ(named("A").story.favouriteVictim, "B");
  ASSERT_TRUE(all.story.firstBlood);
  EXPECT_EQ(all.story.firstBlood->killer, "A");
  EXPECT_EQ(all.story.firstBlood->victim, "C");
  EXPECT_DOUBLE_EQ(all.story.firstBlood->time, 1);
}

}  // namespace
}  // namespace kelbo::stats
