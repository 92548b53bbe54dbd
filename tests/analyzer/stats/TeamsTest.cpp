// Who won a section: its teams where it has them, else its players.
#include "analyzer/stats/Teams.h"

#include <gtest/gtest.h>

namespace kelbo::stats {
namespace {

// Handed to ScoreLine so that names reach the expected lines unchanged.
Text Same(const Text& t) { return t; }

struct Member {
  const char* name;
  const char* team;
  int frags;
  // Defaults to 1 so that a row counts as having played; only "idle" sets 0, which with 0 frags
  // makes it a null player.
  int kills = 1;
};

struct Case {
  const char* what;
  std::vector<Member> players;
  bool teams;
  // Empty when the top two are level or there is no one to rank.
  std::optional<Text> winner;
  // Best minus second, so 9 : 4 : 1 gives 5; a player alone leads by the full score, 4.
  int margin;
  const char* line;
};

// In the first row red has 200 + 112 = 312 and blue 100 + 187 = 287, hence the margin of 25.
const Case kCases[] = {
    {"two teams, the second named first",
     {{"a", "blue", 100}, {"b", "red", 200}, {"c", "red", 112}, {"d", "blue", 187}},
     true,
     "red",
     25,
     "red 312 : 287 blue"},
    {"teams level: a tie",
     {{"a", "red", 5}, {"b", "blue", 5}},
     true,
     std::nullopt,
     0,
     "red 5 : 5 blue"},
    {"three teams",
     {{"a", "red", 1}, {"b", "blue", 9}, {"c", "green", 4}},
     true,
     "blue",
     5,
     "blue 9 : 4 green : 1 red"},
    {"players without teams, null players left out",
     {{"a", "", 3}, {"b", "", 7}, {"idle", "", 0, 0}},
     false,
     "b",
     4,
     "b 7 : 3 a"},
    {"players level at the top",
     {{"a", "", 7}, {"b", "", 7}, {"c", "", 2}},
     false,
     std::nullopt,
     0,
     "a 7 : 7 b : 2 c"},
    {"a player alone", {{"a", "", 4}}, false, "a", 4, "a 4"},
    {"no one", {}, false, std::nullopt, 0, ""},
};

TEST(Teams, TheResultIsTheBestTeamOrPlayerAndTheScoreBestFirst) {
  for (const Case& c : kCases) {
    Section s;
    for (const Member& m : c.players) {
      Player p;
      p.name = m.name;
      p.team = m.team;
      p.frags = m.frags;
      p.kills = m.kills;
      s.players.push_back(p);
    }
    // Must come before SectionResult, which is given only the section and takes the team totals
    // from it.
    s.teams = TeamTotals(s.players, false);
    const Result r = SectionResult(s);
    EXPECT_EQ(r.teams, c.teams) << c.what;
    EXPECT_EQ(r.winner, c.winner) << c.what;
    EXPECT_EQ(r.margin, c.margin) << c.what;
    EXPECT_EQ(ScoreLine(r, Same), c.line) << c.what;
  }
}

}  // namespace
}  // namespace kelbo::stats
