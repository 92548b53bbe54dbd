/*
 * Checks how a run of demos becomes one set of statistics: which files belong together by name,
 * which players are the same person under aliases, how their sections are summed, and which
 * players are then shown. Make and DemoOf build small players and demos by hand, and most tests
 * pass these straight to the function under test. Victim tables and team lists refer to players by
 * their index in the section, so joining or leaving out players has to renumber them, and several
 * expectations check just that.
 */
#include "analyzer/stats/Series.h"
#include "analyzer/stats/Timeline.h"

#include <gtest/gtest.h>

namespace kelbo::stats {
namespace {

// The named demo comes first and the rest follow by number, so final2.dem stands ahead of
// final1.dem. final02.dem has the same value as the named one and is still a member of its own. A
// name without a number, or with no neighbour, gives only itself.
TEST(SeriesMembers, SameStemAndExtensionAnotherNumberInNumericOrder) {
  const std::vector<Text> folder = {"final3.dem",     "final2.dem",  "final1.dem",
                                    "final.dem",      "final2.qwd",  "finals3.dem",
                                    "final3.dem.bak", "final02.dem", "semi1.dem"};
  EXPECT_EQ(SeriesMembers("final2.dem", folder),
            (std::vector<Text>{"final2.dem", "final1.dem", "final02.dem", "final3.dem"}));
  EXPECT_EQ(SeriesMembers("final.dem", folder), std::vector<Text>{"final.dem"});
  EXPECT_EQ(SeriesMembers("semi1.dem", folder), std::vector<Text>{"semi1.dem"});
}

// Only the numbers that follow on from the named demo's, without a gap, on either side.
TEST(SeriesMembers, OnlyTheUnbrokenRunOfNumbersAroundTheNamedOne) {
  struct Case {
    const char* what;
    Text named;
    std::vector<Text> folder;
    std::vector<Text> members;
  };
  // The folders here leave out the named demo, and it still heads each result. The run stops at
  // the first missing number: from final3, numbers 4, 2, 1 and 0 are reached, but 6 is not, as 5
  // is absent. Equal values have a fixed order whatever the folder's: r01.dem comes before r1.dem
  // though listed after it. The 30-digit names would overflow a 64-bit integer, so the numbers
  // have to be compared and stepped as digits.
  const Case cases[] = {
      {"a gap parts unrelated demos", "dm4.dem", {"dm6.dem", "dm2.dem"}, {"dm4.dem"}},
      {"the named one in the middle",
       "final3.dem",
       {"final1.dem", "final2.dem", "final4.dem", "final6.dem", "final0.dem"},
       {"final3.dem", "final0.dem", "final1.dem", "final2.dem", "final4.dem"}},
      {"stops at the first gap below",
       "m9.dem",
       {"m7.dem", "m8.dem", "m5.dem", "m10.dem"},
       {"m9.dem", "m7.dem", "m8.dem", "m10.dem"}},
      {"leading zeros count by value",
       "match09.dem",
       {"match10.dem", "match08.dem", "match11.dem", "match13.dem"},
       {"match09.dem", "match08.dem", "match10.dem", "match11.dem"}},
      {"zeros alone are nought",
       "r00.dem",
       {"r1.dem", "r01.dem", "r3.dem"},
       {"r00.dem", "r01.dem", "r1.dem"}},
      {"carries past every nine",
       "x999.dem",
       {"x1000.dem", "x998.dem", "x1002.dem"},
       {"x999.dem", "x998.dem", "x1000.dem"}},
      {"numbers longer than any integer",
       "l123456789012345678901234567890.dem",
       {"l123456789012345678901234567891.dem", "l123456789012345678901234567888.dem"},
       {"l123456789012345678901234567890.dem", "l123456789012345678901234567891.dem"}},
      {"no neighbour at all", "solo1.dem", {"solo3.dem", "solo1.qwd"}, {"solo1.dem"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SeriesMembers(c.named, c.folder), c.members) << c.what;
  }
}

TEST(JoinedName, AliasesByRawMaskedOrShownName) {
  const std::vector<Alias> aliases = {{"Old Name", "Name"}, {"Bob", "Robert"}, {"[MR] 7", "Em"}};
  EXPECT_EQ(JoinedName("Old Name", aliases), "Name");
  EXPECT_EQ(JoinedName("\xC2\xEF\xE2", aliases), "Robert");  // Bob in the alternate font
  // Brackets and a digit in the game's own glyphs, the letters in the alternate font.
  EXPECT_EQ(JoinedName("\x10\xCD\xD2\x11 \x19", aliases), "Em");
  // The same name with the high bit set on the brackets and the digit as well; it must find the
  // same alias.
  EXPECT_EQ(JoinedName("\x90\xCD\xD2\x91 \x99", aliases), "Em");
  EXPECT_EQ(JoinedName("Name", aliases), "Name");
  // An alias has to match the whole name, so the one for Bob leaves this alone.
  EXPECT_EQ(JoinedName("Bobby", aliases), "Bobby");
}

// The kills also fill obituaryFrags and the axe's count, while frags is set apart from them.
// Passing nullopt makes a player without a scoreboard figure, for whom ShownFrags falls back on
// the death messages.
Player Make(const Text& name, std::optional<int> frags, int kills, int deaths) {
  Player p;
  p.name = name;
  p.frags = frags;
  p.obituaryFrags = kills;
  p.kills = kills;
  p.deaths = deaths;
  p.killsByWeapon["axe"] = kills;
  return p;
}

// Each inner list becomes one section, in order, and an empty one a section without players. The
// parameter is taken by value, so moving the players out leaves the caller's own untouched.
Demo DemoOf(std::vector<std::vector<Player>> sections) {
  Demo d;
  for (auto& players : sections) {
    Section s;
    s.players = std::move(players);
    d.sections.push_back(std::move(s));
  }
  return d;
}

// A demo joins the series only if one who played in the named one played in it too: in any of
// its sections, under the aliases, spectators not counting.
TEST(SharesAPlayer, SomeoneWhoPlayedInBothUnderTheAliases) {
  Player spectator = Make("Watcher", std::nullopt, 0, 0);
  spectator.spectator = true;
  const Demo named = DemoOf({{Make("Ranger", 1, 1, 0), spectator}, {Make("Bob", 0, 0, 1)}});
  const std::vector<Alias> aliases = {{"Ranger [old]", "Ranger"}};
  // Watcher is missing from this set because of the spectator flag, which is why a demo sharing
  // only Watcher does not count as shared below.
  const std::set<Text> players = PlayerNames(named, aliases);
  EXPECT_EQ(players, (std::set<Text>{"Bob", "Ranger"}));
  struct Case {
    const char* what;
    Demo other;
    bool shares;
  };
  const Case cases[] = {
      {"the same player", DemoOf({{Make("Zed", 0, 0, 0), Make("Bob", 0, 0, 0)}}), true},
      {"in a later section", DemoOf({{Make("Zed", 0, 0, 0)}, {Make("Ranger", 0, 0, 0)}}), true},
      {"under an alias", DemoOf({{Make("Ranger [old]", 2, 2, 0)}}), true},
      {"nobody in common", DemoOf({{Make("Zed", 3, 3, 0), Make("Amy", 0, 0, 3)}}), false},
      {"only the spectator in common", DemoOf({{spectator, Make("Zed", 0, 0, 0)}}), false},
      {"the name in the alternate font is another name", DemoOf({{Make("\xC2\xEF\xE2", 0, 0, 0)}}),
       false},
      {"no players at all", DemoOf({{}}), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SharesAPlayer(c.other, players, aliases), c.shares) << c.what;
  }
}

TEST(UnmatchedAliases, ThoseThatNamedNoPlayerOfAnyDemoInTheirOrder) {
  // Bob appears only in the alternate font and in a second section after an empty one, and his
  // alias still counts as used.
  const std::vector<Demo> demos = {DemoOf({{Make("Ranger", 0, 0, 0)}}),
                                   DemoOf({{}, {Make("\xC2\xEF\xE2", 0, 0, 0)}})};
  const std::vector<Alias> aliases = {
      {"Zed", "Z"}, {"Bob", "Robert"}, {"Ranger", "R"}, {"Amy", "A"}};
  const std::vector<Alias> unmatched = UnmatchedAliases(demos, aliases);
  ASSERT_EQ(unmatched.size(), 2u);
  EXPECT_EQ(unmatched[0].from, "Zed");
  EXPECT_EQ(unmatched[1].from, "Amy");
  EXPECT_TRUE(UnmatchedAliases(demos, {}).empty());
}

TEST(Combine, JoinsPlayersByNameAndAliasAcrossDemos) {
  Demo one, two;
  Section a;
  a.map = "dm6";
  a.duration = 100;
  a.players = {Make("Ranger", 3, 3, 1), Make("Old", 1, 1, 3)};
  // A victim entry is the victim's index in this section, then the kills: Ranger killed Old, at
  // index 1, three times.
  a.players[0].victims = {{1, 3}};
  Section b;
  b.map = "dm4";
  b.duration = 50;
  b.players = {Make("New", 2, 2, 0), Make("Ranger", 0, 0, 2), Make("Bot", std::nullopt, 1, 1)};
  b.players[0].victims = {{1, 2}};
  one.sections = {a};
  two.sections = {b};
  // Players are numbered by first appearance: Ranger 0, New 1 (Old joins under that name), Bot 2.
  // New's entry {1, 2} in the second section means Ranger, at index 1 there, and so becomes {0, 2}
  // in the result.
  const Section c = Combine({one, two}, {{"Old", "New"}});
  EXPECT_EQ(c.map, "dm6, dm4");
  EXPECT_DOUBLE_EQ(c.duration, 150);
  ASSERT_EQ(c.players.size(), 3u);
  EXPECT_EQ(c.players[0].name, "Ranger");
  EXPECT_EQ(c.players[0].frags, 3);
  EXPECT_EQ(c.players[0].deaths, 3);
  EXPECT_EQ(c.players[1].name, "New");
  EXPECT_EQ(c.players[1].frags, 3);
  EXPECT_EQ(c.players[1].killsByWeapon.at("axe"), 3);
  EXPECT_EQ(c.players[1].victims, (VictimRow{{0, 2}}));
  EXPECT_EQ(c.players[0].victims, (VictimRow{{1, 3}}));
  EXPECT_FALSE(c.players[2].frags);
  EXPECT_EQ(c.players[2].ShownFrags(), 1);
}

// The run's frags-over-time line goes on from what each player had at the end of the demos
// before, from when they first joined.
TEST(Combine, TimelinesRunOnAcrossTheDemosFromTheFirstJoin) {
  Demo one, two;
  Section a;
  a.duration = 100;
  a.players = {Make("Ranger", 3, 0, 0), Make("Old", 2, 0, 0)};
  a.players[0].timeline = {{0, 0}, {40, 3}};
  a.players[1].joinTime = 20;
  a.players[1].timeline = {{20, 0}, {60, 2}};
  Section b;
  b.duration = 50;
  b.players = {Make("New", 4, 0, 0), Make("Ranger", 1, 0, 0), Make("Bot", std::nullopt, 0, 0)};
  b.players[0].timeline = {{0, 0}, {10, 4}};
  b.players[1].timeline = {{0, 0}, {30, 1}};
  b.players[2].joinTime = 15;
  // Make was given no kills, so this is set by hand to equal the line's last point, which the loop
  // below compares with ShownFrags.
  b.players[2].obituaryFrags = 2;
  b.players[2].timeline = {{15, 1}, {25, 2}};
  one.sections = {a};
  two.sections = {b};
  const Section c = Combine({one, two}, {{"Old", "New"}});
  struct Case {
    const char* name;
    double join;
    std::vector<std::pair<double, int>> line;
  };
  // The second demo's times move on by the first one's 100 seconds and its frags by what the
  // player had: New's {10, 4} becomes {110, 6} after Old's 2. Bot has no earlier total, so only
  // the times shift.
  const Case cases[] = {
      {"Ranger", 0, {{0, 0}, {40, 3}, {100, 3}, {130, 4}}},
      {"New", 20, {{20, 0}, {60, 2}, {100, 2}, {110, 6}}},
      {"Bot", 115, {{115, 1}, {125, 2}}},
  };
  for (const Case& k : cases) {
    const auto it = std::find_if(c.players.begin(), c.players.end(),
                                 [&](const Player& p) { return p.name == k.name; });
    ASSERT_NE(it, c.players.end()) << k.name;
    EXPECT_DOUBLE_EQ(it->joinTime, k.join) << k.name;
    std::vector<std::pair<double, int>> line;
    for (const FragPoint& f : it->timeline) line.emplace_back(f.time, f.frags);
    EXPECT_EQ(line, k.line) << k.name;
    EXPECT_EQ(line.back().second, it->ShownFrags()) << k.name;
  }
}

// Sections each as long as a line may grow: the run's line is thinned as it goes on.
TEST(Combine, ARunsTimelineStaysWithinItsBound) {
  std::vector<Demo> demos(6);
  for (Demo& d : demos) {
    Section s;
    s.duration = 1000;
    s.players = {Make("Ranger", 1, 0, 0)};
    for (std::size_t i = 0; i < kTimelinePointLimit; ++i) {
      s.players[0].timeline.push_back({static_cast<double>(i) * 0.05, static_cast<int>(i % 2)});
    }
    d.sections = {s};
  }
  const Section c = Combine(demos, {});
  ASSERT_EQ(c.players.size(), 1u);
  EXPECT_LE(c.players[0].timeline.size(), kTimelinePointLimit);
  // Five earlier sections give 1 frag each, and the last section's line ends on 1. That holds only
  // while kTimelinePointLimit is even, since the final index must be odd. Thinning must keep the
  // closing value.
  EXPECT_EQ(c.players[0].timeline.back().frags, 5 + 1);
}

// A map once, by its name: none is taken for part of another.
TEST(Combine, ListsEachMapOnceByItsWholeName) {
  Demo d;
  // dm1 is contained in dm10, and m1 in dm1, so looking a name up inside the joined text would
  // lose maps.
  for (const char* map : {"dm10", "dm1", "m1", "dm1", "dm10", "e1m1"}) {
    Section s;
    s.map = map;
    d.sections.push_back(s);
  }
  EXPECT_EQ(Combine({d}, {}).map, "dm10, dm1, m1, e1m1");
}

// Sections of players who never meet: the run's victim tables hold only the pairs that met.
TEST(Combine, VictimTablesHoldOnlyThePairsThatMet) {
  std::vector<Demo> demos(500);
  for (std::size_t i = 0; i < demos.size(); ++i) {
    Section s;
    const Text a = "A" + std::to_string(i), b = "B" + std::to_string(i);
    s.players = {Make(a, 1, 1, 0), Make(b, 0, 0, 1)};
    s.players[0].victims = {{1, 1}};
    s.players[0].victimsByWeapon["axe"] = {{1, 1}};
    demos[i].sections = {s};
  }
  const Section c = Combine(demos, {});
  ASSERT_EQ(c.players.size(), 1000u);
  std::size_t entries = 0;
  for (const Player& p : c.players) {
    entries += p.victims.size();
    for (const auto& [weapon, row] : p.victimsByWeapon) entries += row.size();
  }
  // Each demo brings one pair, entered once in victims and once under the axe, so 500 demos give
  // 1000 entries. A full table for 1000 players would hold a million.
  EXPECT_EQ(entries, 2 * demos.size());
  EXPECT_EQ(c.players[2].victims, (VictimRow{{3, 1}}));
}

// Leaving out the null player at index 0 moves High's victims from 1 and 3 to 0 and 2. With the
// top two, Low goes too: High's entry for Low disappears, Mid becomes index 1, and the team's {0,
// 2, 3} shrinks to {0, 1}.
TEST(ShownPlayers, LeavesOutNullPlayersAndKeepsTheTop) {
  Section s;
  s.players = {Make("Spectator", 0, 0, 0), Make("Low", 1, 1, 5), Make("High", 9, 9, 1),
               Make("Mid", 4, 4, 4)};
  s.players[2].victims = {{1, 5}, {3, 4}};
  Team t;
  t.name = "red";
  t.members = {0, 2, 3};
  s.teams = {t};
  const Section all = ShownPlayers(s, true, std::nullopt);
  EXPECT_EQ(all.players.size(), 4u);
  const Section real = ShownPlayers(s, false, std::nullopt);
  ASSERT_EQ(real.players.size(), 3u);
  EXPECT_EQ(real.players[0].name, "Low");
  EXPECT_EQ(real.players[1].victims, (VictimRow{{0, 5}, {2, 4}}));
  const Section top = ShownPlayers(s, false, 2);
  ASSERT_EQ(top.players.size(), 2u);
  EXPECT_EQ(top.players[0].name, "High");
  EXPECT_EQ(top.players[1].name, "Mid");
  EXPECT_EQ(top.players[0].victims, (VictimRow{{1, 4}}));
  EXPECT_EQ(top.teams[0].members, (std::vector<int>{0, 1}));
  // Zero is a real limit that shows nobody, unlike nullopt, which sets none.
  EXPECT_EQ(ShownPlayers(s, true, 0).players.size(), 0u);
}

TEST(ShownPlayers, APlayerLevelWithTheLastOneInIsKept) {
  Section s;
  s.players = {Make("A", 9, 9, 0), Make("B", 5, 5, 0), Make("C", 5, 5, 0), Make("D", 5, 5, 0),
               Make("E", 2, 2, 0)};
  // Each pair is the limit asked for and the number shown. A limit of 2 ends on B with 5 frags, so
  // C and D, level with B, come in too and make 4. A limit beyond the five players shows all five.
  const std::tuple<int, std::size_t> cases[] = {{1, 1}, {2, 4}, {3, 4}, {4, 4}, {5, 5}, {9, 5}};
  for (const auto& [top, shown] : cases) {
    EXPECT_EQ(ShownPlayers(s, false, top).players.size(), shown) << "top " << top;
  }
}

}  // namespace
}  // namespace kelbo::stats
