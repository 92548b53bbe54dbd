// The counting on event sequences written here, each the shape a real demo has been seen to take.
#include "analyzer/io/SpoolStore.h"
#include "analyzer/stats/Clock.h"
#include "analyzer/stats/Counter.h"
#include "analyzer/stats/Names.h"
#include "analyzer/stats/Teams.h"
#include "analyzer/stats/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <tuple>

namespace kelbo::stats {
namespace {

using demo::PrintLevel;
using demo::SlotChange;

// Pushes events the way a reader would.
class Feed final {
 public:
  explicit Feed(DemoFormat format, int teamplay = -1, Text folder = "") {
    demo::LevelStart s;
    s.format = format;
    s.protocol = format == DemoFormat::Quake2 ? 34 : format == DemoFormat::QuakeWorld ? 28 : 15;
    s.map = "dm6";
    s.gameType = 1;
    s.teamplay = teamplay;
    s.gameFolder = folder;
    counter.OnLevelStart(s);
  }
  Feed& Level(const Text& map) {
    demo::LevelStart s;
    s.format = DemoFormat::Quake1;
    s.protocol = 15;
    s.map = map;
    s.gameType = 1;
    counter.OnLevelStart(s);
    return *this;
  }
  Feed& Time(double t) {
    counter.OnTime(t);
    return *this;
  }
  Feed& Join(int slot, const Text& name, int pants = -1, const Text& skin = "",
             const Text& team = "") {
    demo::PlayerSlot p;
    p.slot = slot;
    p.change = SlotChange::Joined;
    p.name = name;
    p.pants = pants;
    p.skin = skin;
    p.team = team;
    counter.OnPlayerSlot(p);
    return *this;
  }
  Feed& Spectate(int slot, const Text& name, SlotChange change = SlotChange::Joined) {
    demo::PlayerSlot p;
    p.slot = slot;
    p.change = change;
    p.name = name;
    p.spectator = true;
    counter.OnPlayerSlot(p);
    return *this;
  }
  Feed& Rename(int slot, const Text& name) {
    demo::PlayerSlot p;
    p.slot = slot;
    p.change = SlotChange::Renamed;
    p.name = name;
    counter.OnPlayerSlot(p);
    return *this;
  }
  Feed& Leave(int slot) {
    demo::PlayerSlot p;
    p.slot = slot;
    p.change = SlotChange::Left;
    counter.OnPlayerSlot(p);
    return *this;
  }
  Feed& Frags(int slot, int frags, bool recorderStat = false) {
    counter.OnFrags({slot, frags, recorderStat});
    return *this;
  }
  Feed& Say(const Text& text, PrintLevel level = PrintLevel::Medium, bool chat = false) {
    demo::PrintLine l;
    l.level = level;
    l.chat = chat;
    l.text = text;
    counter.OnPrint(l);
    return *this;
  }
  Demo Done(bool cutOff = false) {
    demo::DemoEnd e;
    e.cutOff = cutOff;
    e.cutOffReason = "the last block announces 295 bytes, 140 follow";
    counter.OnEnd(e);
    return counter.Finish();
  }

  DemoCounter counter{"x.dem"};
};

const Player& Named(const Section& s, const Text& name) {
  const auto it = std::find_if(s.players.begin(), s.players.end(),
                               [&](const Player& p) { return p.name == name; });
  EXPECT_NE(it, s.players.end()) << name;
  static const Player none;
  return it == s.players.end() ? none : *it;
}

bool AnyWarning(const Section& s, const Text& words) {
  return std::any_of(s.warnings.begin(), s.warnings.end(),
                     [&](const Text& w) { return w.find(words) != Text::npos; });
}

TEST(Counter, CountsKillsDeathsWeaponsAndVictims) {
  Feed f(DemoFormat::Quake1);
  f.Time(1).Join(0, "Ranger").Join(1, "Ranger Two").Frags(0, 0).Frags(1, 0).Time(2);
  f.Say("Ranger was nailed by Ranger Two").Frags(1, 1).Time(3);
  f.Say("Ranger Two rides Ranger's rocket").Frags(0, 1).Time(4);
  f.Say("Ranger rides Ranger Two's rocket").Frags(1, 2).Time(5);
  f.Say("Ranger Two becomes bored with life").Frags(1, 1).Time(9);
  const Demo d = f.Done();
  ASSERT_EQ(d.sections.size(), 1u);
  const Section& s = d.sections[0];
  EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
  const Player& two = Named(s, "Ranger Two");
  EXPECT_EQ(two.frags, 1);
  EXPECT_EQ(two.kills, 2);
  EXPECT_EQ(two.deaths, 2);
  EXPECT_EQ(two.suicides, 1);
  EXPECT_EQ(two.killsByWeapon.at("nailgun"), 1);
  EXPECT_EQ(two.killsByWeapon.at("rocket launcher"), 1);
  EXPECT_EQ(two.deathsByWeapon.at("rocket launcher"), 1);
  EXPECT_EQ(two.victims, (VictimRow{{0, 2}}));
  EXPECT_EQ(two.victimsByWeapon.at("nailgun"), (VictimRow{{0, 1}}));
  EXPECT_DOUBLE_EQ(two.Efficiency(), 0.5);
  EXPECT_DOUBLE_EQ(two.secondsInGame, 8);
  EXPECT_DOUBLE_EQ(s.duration, 8);
  EXPECT_EQ(s.weapons, (std::vector<Text>{"nailgun", "rocket launcher"}));
  ASSERT_FALSE(two.timeline.empty());
  EXPECT_EQ(two.timeline.back().frags, 1);
  EXPECT_DOUBLE_EQ(two.timeline.back().time, 4);
}

// How the first scoreboard value is taken: the later of two at one instant, a value sent before
// the name, a mid-match start, a join during the recording at 0.
TEST(Counter, BaselinesOfTheScoreboard) {
  Feed f(DemoFormat::QuakeWorld);
  f.Time(1).Frags(2, 5).Join(0, "Stale").Frags(0, 0).Frags(0, 1).Join(1, "Late").Join(2, "Early");
  f.Frags(1, 7).Time(2).Join(3, "Joiner").Time(3);
  f.Say("Stale was nailed by Joiner").Frags(3, 1).Time(4);
  f.Say("Joiner was nailed by Early").Frags(2, 6).Time(5);
  f.Say("Joiner was nailed by Late").Frags(1, 8).Time(6);
  f.Say("Late rides Stale's rocket").Frags(0, 2).Time(7);
  const Demo d = f.Done();
  const Section& s = d.sections[0];
  for (const char* name : {"Stale", "Late", "Early", "Joiner"}) {
    EXPECT_FALSE(Named(s, name).fragDifference) << name;
  }
  EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
  EXPECT_EQ(Named(s, "Stale").firstFrags, 1);
  EXPECT_EQ(Named(s, "Early").firstFrags, 5);
  EXPECT_EQ(Named(s, "Late").frags, 8);
  EXPECT_EQ(Named(s, "Joiner").firstFrags, 0);
}

// A player who joins during the recording starts at 0, whether a kill or a team bonus comes
// first; one there at the section's start starts at the value the server sent then.
TEST(Counter, AJoinDuringTheRecordingStartsAtNought) {
  struct Case {
    const char* what;
    DemoFormat game;
    bool joinsLater;
    bool bonusFirst;
    int firstFrags, difference;
  };
  const Case cases[] = {
      {"a bonus first", DemoFormat::Quake1, true, true, 0, -10},
      {"a kill first", DemoFormat::Quake1, true, false, 0, 0},
      {"a bonus first, QuakeWorld", DemoFormat::QuakeWorld, true, true, 0, -10},
      {"a bonus first, Quake 2", DemoFormat::Quake2, true, true, 0, -10},
      {"there from the start", DemoFormat::Quake1, false, true, 10, 0},
  };
  for (const Case& c : cases) {
    Feed f(c.game);
    f.Time(5).Join(0, "A").Join(1, "B").Frags(0, 0).Frags(1, 0);
    if (c.joinsLater) f.Time(6);
    f.Join(2, "C");
    if (c.bonusFirst) f.Frags(2, 10);
    f.Time(7).Say("A was nailed by C").Frags(2, c.bonusFirst ? 11 : 1).Time(8);
    const Section s = f.Done().sections[0];
    const Player& p = Named(s, "C");
    EXPECT_EQ(p.firstFrags, c.firstFrags) << c.what;
    EXPECT_EQ(p.fragDifference.value_or(0), c.difference) << c.what;
  }
}

// A name that ends in a line break breaks the death lines that name it in two: they are read
// joined as the name holds them, and the console keeps the two lines as printed. A line that
// only ends like the name is read alone when what follows does not go on with it.
TEST(Counter, ANameEndingInALineBreakJoinsTheLinesItBreaks) {
  struct Case {
    std::vector<Text> lines;
    int kills, deaths, obituaryLines;
  };
  const Case cases[] = {
      {{"boo boo", " chewed on A's boomstick"}, 0, 1, 2},
      {{"A ate 2 loads of boo boo", "'s buckshot"}, 1, 0, 2},
      {{"A was punctured by boo boo", ""}, 1, 0, 2},
      {{"boo boo", " entered the game", "A rides boo boo", "'s rocket"}, 1, 0, 2},
      {{"A was punctured by boo boo", "boo boo", " chewed on A's boomstick"}, 0, 1, 2},
      {{"boo boo", "A: hello"}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Text what = c.lines[0] + " | " + c.lines[1];
    Feed f(DemoFormat::Quake1);
    f.Time(1).Join(0, "A").Join(1, "boo boo\n").Time(2);
    for (const Text& l : c.lines) f.Say(l);
    const Demo d = f.Done();
    const Player& p = Named(d.sections[0], "boo boo\n");
    EXPECT_EQ(p.kills, c.kills) << what;
    EXPECT_EQ(p.deaths, c.deaths) << what;
    std::vector<Text> kept;
    int obituaryLines = 0;
    d.console.ForEach([&](const ConsoleLine& l) {
      kept.push_back(l.text);
      obituaryLines += l.kind == ConsoleLine::Kind::Obituary;
    });
    EXPECT_EQ(kept, c.lines) << what;
    EXPECT_EQ(obituaryLines, c.obituaryLines) << what;
  }
}

// Bots that hold no slot are learnt from announcements that say more after the name, and
// their death lines count with the note after a name.
TEST(Counter, BotsAnnouncedWithANoteCount) {
  Feed f(DemoFormat::Quake1);
  f.Time(1).Say("Bot (skill 3) entered the game.").Say("Zed entered the game (added by Bot)");
  f.Say("Ann, skill 1 has joined the game on Zed's team").Time(2);
  f.Say("Bot (skill 3) chewed on Zed's boomstick").Say("Ann was nailed by Bot (skill 3)");
  const Section s = f.Done().sections[0];
  EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
  EXPECT_EQ(s.players.size(), 3u);
  EXPECT_EQ(Named(s, "Bot").kills, 1);
  EXPECT_EQ(Named(s, "Bot").deaths, 1);
  EXPECT_EQ(Named(s, "Zed").kills, 1);
  EXPECT_EQ(Named(s, "Ann").deaths, 1);
}

// Capture the flag in Quake 1: its announcements show team play (teams by pants colour), and
// the points the mod gives agree with the scoreboard: 15 to the capturer and 10 to each
// teammate in the game, 1 for a return, 1 beyond the kill for the kill of the carrier.
TEST(Counter, CaptureTheFlagPointsAndTeams) {
  Feed f(DemoFormat::Quake1);
  f.Time(1).Join(0, "A", 4).Join(1, "B", 4).Join(2, "C", 13).Join(3, "D", 13);
  for (int slot = 0; slot < 4; ++slot) f.Frags(slot, 0);
  f.Time(2).Say("A got the BLUE flag!").Time(3).Say("A captured the BLUE flag!");
  f.Frags(0, 15).Frags(1, 10).Time(4);
  f.Say("C got the RED flag!").Say("C was nailed by B").Say("C lost the RED flag!");
  f.Frags(1, 12).Time(5).Say("D returned the RED flag!").Frags(3, 1).Time(6);
  // A loss that follows no kill of the carrier (here a suicide) gives no one a point.
  f.Say("D got the RED flag!").Say("D becomes bored with life").Say("D lost the RED flag!");
  f.Frags(3, 0).Time(7);
  const Section s = f.Done().sections[0];
  EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
  EXPECT_TRUE(s.teamplay);
  EXPECT_EQ(Named(s, "A").captures, 1);
  EXPECT_EQ(Named(s, "A").flagPickups, 1);
  EXPECT_EQ(Named(s, "B").carrierKills, 1);
  EXPECT_EQ(Named(s, "C").flagPickups, 1);
  EXPECT_EQ(Named(s, "D").flagReturns, 1);
  EXPECT_EQ(Named(s, "D").carrierKills, 0);
  EXPECT_EQ(Named(s, "A").obituaryFrags, 15);
  EXPECT_EQ(Named(s, "B").obituaryFrags, 12);
  EXPECT_EQ(Named(s, "C").obituaryFrags, 0);
  EXPECT_EQ(Named(s, "D").obituaryFrags, 0);
  ASSERT_EQ(s.teams.size(), 2u);
  EXPECT_EQ(s.teams[0].name, "red");
  EXPECT_EQ(s.teams[0].frags, 27);
  EXPECT_EQ(s.teams[0].captures, 1);
  EXPECT_EQ(s.teams[0].carrierKills, 1);
  EXPECT_EQ(s.teams[1].name, "blue");
  EXPECT_EQ(s.teams[1].flagPickups, 2);
  EXPECT_EQ(s.teams[1].flagReturns, 1);
}

// The teamplay setting the server prints when it changes shows team play too.
TEST(Counter, APrintedTeamplayShowsTheTeams) {
  for (const auto& [line, teams] : {std::pair<Text, bool>{"\"teamplay\" changed to \"1\"", true},
                                    {"\"teamplay\" changed to \"0\"", false},
                                    {"\"timelimit\" changed to \"1\"", false},
                                    {"\"teamplay\" changed to \"x\"", false}}) {
    Feed f(DemoFormat::Quake1);
    f.Time(1).Say(line).Join(0, "A", 4).Join(1, "B", 13).Frags(0, 0).Frags(1, 0).Time(2);
    const Section s = f.Done().sections[0];
    EXPECT_EQ(s.teamplay, teams) << line;
    EXPECT_EQ(s.teams.size(), teams ? 2u : 0u) << line;
  }
}

TEST(Counter, ADifferenceIsWarnedAndTheScoreboardShown) {
  Feed f(DemoFormat::Quake1);
  f.Time(1).Join(0, "A").Join(1, "B").Frags(0, 0).Frags(1, 0).Time(2);
  f.Say("A was nailed by B").Frags(1, 1).Time(3).Frags(1, 4).Time(4);  // a capture bonus
  const Section s = f.Done().sections[0];
  const Player& b = Named(s, "B");
  EXPECT_EQ(b.frags, 4);
  EXPECT_EQ(b.ShownFrags(), 4);
  EXPECT_EQ(b.fragDifference, -3);
  EXPECT_TRUE(AnyWarning(s, "B: the death messages give 1 frags, the scoreboard changed by 4"));
}

TEST(Counter, SuicidesCostTwoAndChatNeverCounts) {
  Feed f(DemoFormat::QuakeWorld);
  f.Time(1).Join(0, "A").Join(1, "B").Frags(0, 3).Frags(1, 0).Time(2);
  f.Say("A suicides").Frags(0, 1).Time(3);
  f.Say("A: B was nailed by A", PrintLevel::Chat);
  f.Say("B was nailed by A", PrintLevel::Chat);
  f.Say("B was nailed by A", PrintLevel::Low, true);
  const Section s = f.Done().sections[0];
  EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
  EXPECT_EQ(Named(s, "A").kills, 0);
  EXPECT_EQ(Named(s, "A").suicides, 1);
  EXPECT_EQ(Named(s, "B").deaths, 0);
}

TEST(Counter, RenamesKeepThePlayerAndATakenSlotStartsAnother) {
  Feed f(DemoFormat::Quake1);
  f.Time(1).Join(0, "A").Join(1, "B").Frags(0, 0).Frags(1, 0).Time(2);
  f.Say("B was nailed by A").Frags(0, 1).Rename(0, "A2").Time(3);
  f.Say("B was nailed by A2").Frags(0, 2).Time(4);
  f.Say("B was nailed by A");  // no one holds that name any more
  f.Leave(1).Time(5).Join(1, "C").Time(6);
  f.Say("C was nailed by A2").Frags(0, 3).Time(7);
  const Section s = f.Done().sections[0];
  ASSERT_EQ(s.players.size(), 3u);
  EXPECT_EQ(Named(s, "A2").kills, 3);
  EXPECT_EQ(Named(s, "B").deaths, 2);
  EXPECT_EQ(Named(s, "C").deaths, 1);
  EXPECT_FALSE(Named(s, "A2").fragDifference);
  EXPECT_TRUE(AnyWarning(s,
                         "names no player the demo knows, so it is not counted: B was nailed "
                         "by A"));
  EXPECT_DOUBLE_EQ(Named(s, "B").secondsInGame, 3);
  EXPECT_DOUBLE_EQ(Named(s, "C").secondsInGame, 2);
}

TEST(Counter, PlayersWithoutASlotCountFromTheirDeathMessages) {
  Feed f(DemoFormat::Quake1);
  f.Time(1).Join(0, "Human").Frags(0, 0).Time(2).Say("Bot One entered the game", PrintLevel::Low);
  f.Say("Human was nailed by Bot One").Time(3).Say("Bot One was nailed by Human").Frags(0, 1);
  f.Say("Bot One suicides");
  const Section s = f.Done().sections[0];
  const Player& bot = Named(s, "Bot One");
  EXPECT_FALSE(bot.slot);
  EXPECT_FALSE(bot.frags);
  EXPECT_EQ(bot.kills, 1);
  EXPECT_EQ(bot.deaths, 2);
  EXPECT_EQ(bot.ShownFrags(), -1);
  EXPECT_EQ(Named(s, "Human").victims[1], 1);
}

// A player who never holds a slot is in the game from the first line that names them to the
// last; chat that names them is no sign of them.
TEST(Counter, TimeInGameWithoutASlotRunsFromTheFirstLineToTheLast) {
  Feed f(DemoFormat::Quake1);
  f.Time(1).Join(0, "Human").Frags(0, 0).Time(2).Say("Bot One entered the game", PrintLevel::Low);
  f.Time(4).Say("Human was nailed by Bot One").Time(5).Say("Bot Two entered the game");
  f.Time(9.5).Say("Bot One was nailed by Human").Frags(0, 1);
  f.Time(11).Say("Human: Bot One was nailed by Human", PrintLevel::Chat, true);
  f.Time(20).Say("Human becomes bored with life");
  const Section s = f.Done().sections[0];
  EXPECT_DOUBLE_EQ(Named(s, "Bot One").secondsInGame, 7.5);
  EXPECT_DOUBLE_EQ(Named(s, "Bot Two").secondsInGame, 0);
  EXPECT_DOUBLE_EQ(Named(s, "Human").secondsInGame, 19);
}

// Where each player's frags-over-time line starts, and what it holds where the scoreboard
// gives nothing: the death messages' count.
TEST(Counter, JoinTimesAndTimelinesFromTheDeathMessagesWhereTheScoreboardIsSilent) {
  // Quake 2: only the recorder's frags are sent; the other one's line is his death lines.
  Feed q2(DemoFormat::Quake2);
  q2.Time(0.1).Join(0, "claire", -1, "female/athena").Join(1, "shloo", -1, "male/grunt");
  q2.Frags(0, 0, true).Time(30).Say("shloo was railed by claire").Frags(0, 1, true);
  q2.Time(104).Say("claire was railed by shloo").Time(150).Join(2, "late", -1, "male/grunt");
  q2.Time(224).Say("claire was railed by shloo").Time(230).Say("late was railed by shloo");
  const Section a = q2.Done().sections[0];
  // Quake 1: a slot's own frags, and a join during play; the slot's death-line points give way
  // to the scoreboard once it speaks.
  Feed q1(DemoFormat::Quake1);
  q1.Time(1).Join(0, "A").Frags(0, 0).Time(5).Join(1, "B").Time(6).Say("A was nailed by B");
  q1.Time(7).Frags(1, 1).Time(9).Say("B was nailed by A").Frags(0, 1);
  const Section b = q1.Done().sections[0];
  struct Case {
    const Section* s;
    const char* name;
    double join;
    std::vector<std::pair<double, int>> line;  // (time, frags) as the timeline holds them
  };
  const Case cases[] = {
      {&a, "claire", 0, {{0, 0}, {29.9, 1}}},
      {&a, "shloo", 0, {{103.9, 1}, {223.9, 2}, {229.9, 3}}},
      {&a, "late", 149.9, {}},
      {&b, "A", 0, {{0, 0}, {8, 1}}},
      {&b, "B", 4, {{6, 1}}},
  };
  for (const Case& c : cases) {
    const Player& p = Named(*c.s, c.name);
    EXPECT_NEAR(p.joinTime, c.join, 1e-9) << c.name;
    std::vector<std::pair<double, int>> line;
    for (const FragPoint& f : p.timeline) line.emplace_back(std::round(f.time * 10) / 10, f.frags);
    EXPECT_EQ(line, c.line) << c.name;
    if (!p.timeline.empty()) {
      EXPECT_EQ(p.timeline.back().frags, p.ShownFrags()) << c.name;
    }
  }
}

// A score that changes at every frame keeps the points its graph can draw, not every change:
// the scoreboard's line, one from the death messages alone, and Quake 2's drop to 0 at the
// match's end still taken back.
TEST(Counter, ALongTimelineStaysWithinItsBound) {
  constexpr int kChanges = 60000;
  Feed q1(DemoFormat::Quake1);
  q1.Time(1).Join(0, "Ranger").Frags(0, 0);
  q1.Say("Bot entered the game");
  for (int i = 1; i <= kChanges; ++i) {
    q1.Time(1 + i * 0.05).Frags(0, i == kChanges / 2 ? 500 : i % 3);
    q1.Say(i % 2 == 0 ? "Bot was nailed by Ranger" : "Ranger was nailed by Bot");
  }
  const Section s = q1.Done().sections[0];
  for (const char* name : {"Ranger", "Bot"}) {
    const Player& p = Named(s, name);
    EXPECT_LE(p.timeline.size(), kTimelinePointLimit) << name;
    EXPECT_GT(p.timeline.size(), kTimelineColumns) << name;
    ASSERT_FALSE(p.timeline.empty());
    EXPECT_EQ(p.timeline.back().frags, p.ShownFrags()) << name;
  }
  const std::vector<FragPoint>& line = Named(s, "Ranger").timeline;
  EXPECT_TRUE(
      std::any_of(line.begin(), line.end(), [](const FragPoint& f) { return f.frags == 500; }));

  Feed q2(DemoFormat::Quake2);
  q2.Time(0.1).Join(0, "claire", -1, "female/athena").Join(1, "bob", -1, "male/grunt");
  q2.Frags(0, 0, true);
  for (int i = 1; i <= kChanges; ++i) {
    q2.Time(0.1 + i * 0.1).Say("bob was railed by claire").Frags(0, i, true);
  }
  q2.Say("claire wins, 1 to 0.", PrintLevel::High).Time(kChanges * 0.1 + 1).Frags(0, 0, true);
  const Section t = q2.Done().sections[0];
  const Player& claire = Named(t, "claire");
  EXPECT_LE(claire.timeline.size(), kTimelinePointLimit);
  ASSERT_FALSE(claire.timeline.empty());
  EXPECT_EQ(claire.timeline.back().frags, kChanges);
}

// Thousands of players through the slots, of whom two meet: a victim table holds that pair.
TEST(Counter, ManyPlayersWhoNeverMeetCostNoVictimTable) {
  Feed f(DemoFormat::Quake1);
  f.Time(1);
  for (int i = 0; i < 3000; ++i) f.Join(i % 16, "P" + std::to_string(i));
  f.Join(0, "Ranger").Join(1, "Bob").Say("Bob was nailed by Ranger").Time(2);
  const Section s = f.Done().sections[0];
  ASSERT_EQ(s.players.size(), 3002u);
  std::size_t entries = 0;
  for (const Player& p : s.players) {
    entries += p.victims.size();
    for (const auto& [weapon, row] : p.victimsByWeapon) entries += row.size();
  }
  EXPECT_EQ(entries, 2u);
  EXPECT_EQ(Named(s, "Ranger").victims, (VictimRow{{3001, 1}}));
}

// A player who comes and goes all match long: the frags are checked over every stay, the first
// value from the first and the last from the last.
TEST(Counter, FragsAreCheckedOverThousandsOfStays) {
  for (const int odd : {-1, 500}) {
    Feed f(DemoFormat::Quake1);
    f.Time(1).Join(1, "Bob").Frags(1, 0).Join(0, "Ranger").Frags(0, 3);
    for (int i = 0; i < 2000; ++i) {
      if (i > 0) f.Time(2 + i).Join(0, "Ranger").Frags(0, 0);
      f.Say("Bob was nailed by Ranger").Frags(0, (i == 0 ? 3 : 0) + (i == odd ? 2 : 1)).Leave(0);
    }
    const Section s = f.Done().sections[0];
    const Player& ranger = Named(s, "Ranger");
    EXPECT_EQ(ranger.kills, 2000);
    EXPECT_EQ(ranger.firstFrags, 3);
    EXPECT_EQ(ranger.frags, 1);
    EXPECT_EQ(AnyWarning(s, "a difference of -1"), odd >= 0) << odd;
    EXPECT_EQ(ranger.fragDifference, odd >= 0 ? std::optional<int>(-1) : std::nullopt);
  }
}

TEST(Counter, Quake1TeamKillsNameNoVictimAndShowTheTeams) {
  Feed f(DemoFormat::Quake1);
  f.Time(1).Join(0, "A", 4).Join(1, "B", 4).Join(2, "C", 13);
  f.Frags(0, 0).Frags(1, 0).Frags(2, 0).Time(2);
  f.Say("A mows down a teammate").Frags(0, -1).Time(3);
  f.Say("C was nailed by B").Frags(1, 1);
  const Section s = f.Done().sections[0];
  EXPECT_TRUE(s.teamplay);
  EXPECT_EQ(Named(s, "A").teamKills, 1);
  EXPECT_EQ(Named(s, "A").team, "red");
  ASSERT_EQ(s.teams.size(), 2u);
  EXPECT_EQ(s.teams[0].name, "red");
  EXPECT_EQ(s.teams[0].frags, 0);
  EXPECT_EQ(s.teams[0].teamKills, 1);
  EXPECT_EQ(s.teams[1].deaths, 1);
  EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
}

TEST(Counter, Quake2TeamKillsByTheSkinAndTheRecordersResetAfterTheMatch) {
  Feed f(DemoFormat::Quake2, -1, "ctf");
  f.Time(0.1).Join(0, "Red1", -1, "male/ctf_r").Join(1, "Red2", -1, "female/ctf_r");
  f.Join(2, "Blue", -1, "male/ctf_b").Frags(0, 0, true).Time(1);
  f.Say("Red2 was railed by Red1").Frags(0, -1, true).Time(2);
  f.Say("Blue was railed by Red1").Frags(0, 0, true).Time(3);
  f.Say("Red1 was railed by Blue").Time(4);
  f.Say("Red1 wins, 0 to 1.", PrintLevel::High).Frags(0, 0, true).Time(5);
  demo::Scoreboard board;
  board.entries = {{2, 1}, {1, 0}};
  f.counter.OnScoreboard(board);
  const Section s = f.Done().sections[0];
  EXPECT_EQ(Named(s, "Red1").teamKills, 1);
  EXPECT_EQ(Named(s, "Red1").kills, 1);
  EXPECT_EQ(Named(s, "Red2").deaths, 1);
  EXPECT_EQ(Named(s, "Blue").frags, 1);
  EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];

  // A reset to 0 after the last death message is the match ending, not a lost frag.
  Feed g(DemoFormat::Quake2);
  g.Time(0.1).Join(0, "claire", -1, "female/athena").Join(1, "bob", -1, "male/grunt");
  g.Frags(0, 0, true).Time(1).Say("bob was railed by claire").Frags(0, 1, true).Time(2);
  g.Say("claire wins, 1 to 0.", PrintLevel::High).Time(3).Frags(0, 0, true);
  const Section t = g.Done().sections[0];
  EXPECT_EQ(Named(t, "claire").frags, 1);
  EXPECT_TRUE(t.warnings.empty()) << t.warnings[0];
  EXPECT_FALSE(t.teamplay);
}

TEST(Counter, SharedNamesAreSaid) {
  Feed f(DemoFormat::Quake2);
  f.Time(0.1).Join(0, "Bot").Join(1, "Bot").Join(2, "Human").Time(1);
  f.Say("Human was railed by Bot");
  const Section s = f.Done().sections[0];
  EXPECT_TRUE(AnyWarning(s, "2 slots share the name Bot"));
}

// One name as killer and victim is a kill between two players who share it (slots, or bots
// the demo only announces), never a suicide; the scoreboard of the slots agrees with it.
TEST(Counter, AKillBetweenNamesakesIsNoSuicide) {
  struct Case {
    DemoFormat game;
    bool slots;
    Text name, line;
  };
  const Case cases[] = {
      {DemoFormat::Quake1, true, "Aby", "Aby was telefragged by Aby"},
      {DemoFormat::Quake1, false, "Aby", "Aby was telefragged by Aby"},
      {DemoFormat::QuakeWorld, true, "Bot", "Bot rides Bot's rocket"},
      {DemoFormat::Quake2, true, "Bot", "Bot was railed by Bot"},
  };
  for (const Case& c : cases) {
    Feed f(c.game);
    f.Time(1);
    if (c.slots) {
      f.Join(0, c.name).Join(1, c.name).Frags(0, 0).Frags(1, 0);
    } else {
      f.Say(c.name + " entered the game").Say(c.name + " entered the game");
    }
    f.Time(2).Say(c.line);
    if (c.slots) f.Frags(1, 1);
    f.Time(3);
    const Section s = f.Done().sections[0];
    const Player& p = Named(s, c.name);
    EXPECT_EQ(p.kills, 1) << c.line;
    EXPECT_EQ(p.deaths, 1) << c.line;
    EXPECT_EQ(p.suicides, 0) << c.line;
    EXPECT_EQ(p.obituaryFrags, 1) << c.line;
    EXPECT_FALSE(AnyWarning(s, "a difference")) << c.line;
  }
}

TEST(Counter, EveryLevelStartsASectionWithItsOwnClock) {
  Feed f(DemoFormat::Quake1);
  f.Time(10).Join(0, "A").Frags(0, 0).Time(40);
  f.Level("e1m2").Time(0.5).Join(0, "A").Frags(0, 0).Time(3.5).Say("A suicides").Frags(0, -2);
  const Demo d = f.Done(true);
  ASSERT_EQ(d.sections.size(), 2u);
  EXPECT_DOUBLE_EQ(d.sections[0].duration, 30);
  EXPECT_DOUBLE_EQ(d.sections[1].duration, 3);
  EXPECT_EQ(d.sections[1].map, "e1m2");
  EXPECT_EQ(Named(d.sections[1], "A").suicides, 1);
  EXPECT_EQ(Named(d.sections[0], "A").suicides, 0);
  EXPECT_TRUE(d.cutOff);
  ASSERT_EQ(d.warnings.size(), 1u);
  EXPECT_NE(d.warnings[0].find("cut off"), Text::npos);
}

// The console's time stamps run from the demo's first one on across the map changes: a level
// whose clock starts again (Quake 1, Quake 2) goes on from where the last one ended, one whose
// clock runs on (QuakeWorld) keeps it; lines before a new level's first stamp come at the end
// of the last.
TEST(Counter, TheConsolesTimeRunsOnAcrossMapChanges) {
  struct Case {
    DemoFormat game;
    double firstLevelFrom, nextLevelFrom;
    std::vector<double> times;  // of the lines a to g
  };
  const Case cases[] = {
      {DemoFormat::Quake1, 10, 0.5, {0, 30, 30, 30, 33, 35, 35}},
      {DemoFormat::Quake2, 0.1, 0.1, {0, 30, 30, 30, 33, 35, 35}},
      {DemoFormat::QuakeWorld, 10, 45, {0, 30, 30, 35, 38, 40, 40}},
  };
  for (const Case& c : cases) {
    Feed f(c.game);
    const double a = c.firstLevelFrom, b = c.nextLevelFrom;
    f.Time(a).Say("a").Time(a + 30).Say("b");
    f.Level("e1m2").Say("c").Time(0).Time(b).Say("d").Time(b + 3).Say("e");
    f.Level("e1m3").Time(b + 5).Say("f").Time(b + 5).Say("g");
    const Demo d = f.Done();
    std::vector<double> got;
    d.console.ForEach([&got](const ConsoleLine& l) { got.push_back(l.time); });
    ASSERT_EQ(got.size(), c.times.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i], c.times[i], 1e-9)
          << "line " << static_cast<char>('a' + i) << " of " << static_cast<int>(c.game);
    }
  }
}

TEST(Counter, KeepsTheConsoleWithItsKindsAndTimes) {
  Feed f(DemoFormat::QuakeWorld);
  f.Time(2).Join(0, "A").Join(1, "B").Time(4.5);
  f.Say("B was nailed by A").Say("A: gg", PrintLevel::Chat).Say("welcome", PrintLevel::High);
  const Demo d = f.Done();
  std::vector<ConsoleLine> lines;
  d.console.ForEach([&lines](const ConsoleLine& l) { lines.push_back(l); });
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(d.console.size(), 3u);
  EXPECT_EQ(lines[0].kind, ConsoleLine::Kind::Obituary);
  EXPECT_EQ(lines[1].kind, ConsoleLine::Kind::Chat);
  EXPECT_EQ(lines[2].kind, ConsoleLine::Kind::Plain);
  EXPECT_EQ(lines[0].text, "B was nailed by A");
  EXPECT_EQ(lines[1].text, "A: gg");
  EXPECT_DOUBLE_EQ(lines[0].time, 2.5);
  EXPECT_EQ(d.console.Count(ConsoleLine::Kind::Chat), 1u);
}

// Spools in memory that can be told to fail, and that say what reached them.
class TestSpools final : public SpoolStore {
 public:
  TestSpools(bool opens, int appendsThatWork) : opens_(opens), appendsThatWork_(appendsThatWork) {}
  std::unique_ptr<Spool> Open() override {
    if (!opens_) return nullptr;
    ++opened;
    return std::make_unique<Kept>(*this);
  }
  int opened = 0;
  std::size_t appended = 0;  // bytes taken by every spool together

 private:
  class Kept final : public Spool {
   public:
    explicit Kept(TestSpools& store) : store_(store) {}
    bool Append(std::string_view bytes) override {
      if (store_.appendsThatWork_-- <= 0) return false;
      bytes_.append(bytes);
      store_.appended += bytes.size();
      return true;
    }
    std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) const override {
      if (offset >= bytes_.size()) return 0;
      const std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
      std::memcpy(into, bytes_.data() + offset, n);
      return n;
    }

   private:
    TestSpools& store_;
    Text bytes_;
  };
  bool opens_;
  int appendsThatWork_;
};

std::shared_ptr<SpoolStore> TemporaryFiles() { return std::make_shared<io::TemporaryFileSpools>(); }

}  // namespace

// Where the store gives no spool, or its spool stops taking bytes, the lines stay in memory and
// every one still comes back in order; where it works, all but the last piece are in the spool.
TEST(ConsoleLines, WaitInTheStoreHandedInAndInMemoryWhereItFails) {
  struct Case {
    const char* what;
    bool store, opens;
    int appendsThatWork;
    bool allButAPieceSpooled;
  };
  const Case cases[] = {
      {"no store", false, false, 0, false},
      {"a store that opens no spool", true, false, 0, false},
      {"a spool that takes no piece", true, true, 0, false},
      {"a spool that stops after two pieces", true, true, 2, false},
      {"a spool that takes every piece", true, true, 1000, true},
  };
  std::vector<ConsoleLine> in;
  std::size_t total = 0;
  for (int i = 0; i < 5000; ++i) {
    in.push_back({i * 0.1, static_cast<ConsoleLine::Kind>(i % 4),
                  std::to_string(i) + Text(static_cast<std::size_t>(i % 61), 'y')});
    total += in.back().text.size();
  }
  for (const Case& c : cases) {
    const auto store = std::make_shared<TestSpools>(c.opens, c.appendsThatWork);
    ConsoleLines lines = c.store ? ConsoleLines(store) : ConsoleLines();
    for (const ConsoleLine& l : in) lines.push_back(l);
    std::size_t n = 0, wrong = 0;
    lines.ForEach([&](const ConsoleLine& l) {
      if (n >= in.size() || l.text != in[n].text || l.kind != in[n].kind || l.time != in[n].time)
        ++wrong;
      ++n;
    });
    EXPECT_EQ(n, in.size()) << c.what;
    EXPECT_EQ(wrong, 0u) << c.what;
    EXPECT_EQ(lines.size(), in.size()) << c.what;
    if (c.allButAPieceSpooled) {
      EXPECT_EQ(store->opened, 1) << c.what;
      EXPECT_GT(store->appended + 64 * 1024, total) << c.what;
    }
  }
}

// The counter hands its console lines to the store it was given.
TEST(ConsoleLines, TheCounterKeepsTheDemosLinesInItsStore) {
  const auto store = std::make_shared<TestSpools>(true, 1000);
  DemoCounter counter("x.dem", {true, store, {}});
  demo::LevelStart start;
  start.map = "dm6";
  counter.OnLevelStart(start);
  demo::PrintLine line;
  line.text = Text(200, 'p');
  for (int i = 0; i < 1000; ++i) counter.OnPrint(line);
  const Demo d = counter.Finish();
  EXPECT_EQ(d.console.size(), 1000u);
  EXPECT_EQ(store->opened, 1);
  EXPECT_GT(store->appended, 100000u);
}

// The lines wait outside memory and come back as they went in, bytes and all; a copy keeps
// the lines it was made with while either adds more: whether the copy is made while the lines
// are all still gathering, or after some reached the file, and whether what either adds then
// stays gathering or goes to the file too.
TEST(ConsoleLines, ComeBackInOrderAndCopiesStayApart) {
  const std::vector<ConsoleLine> shortOnes = {{0.5, ConsoleLine::Kind::Plain, ""},
                                              {1.25, ConsoleLine::Kind::Chat, Text("a\0b\xff", 4)}};
  std::vector<ConsoleLine> withLong = shortOnes;
  withLong.push_back({3, ConsoleLine::Kind::Obituary, Text(70000, 'x')});
  const auto all = [](const ConsoleLines& c) {
    std::vector<ConsoleLine> out;
    c.ForEach([&out](const ConsoleLine& l) { out.push_back(l); });
    return out;
  };
  for (const std::vector<ConsoleLine>& in : {shortOnes, withLong}) {
    for (const std::size_t added : {std::size_t{16}, std::size_t{50000}}) {
      const Text where =
          std::to_string(in.size()) + " lines, then " + std::to_string(added) + " bytes a line";
      ConsoleLines lines(TemporaryFiles());
      for (const ConsoleLine& l : in) lines.push_back(l);
      ConsoleLines copy = lines;
      const Text mine(added, 'f'), theirs(added, 'c');
      for (int i = 0; i < 3; ++i) {
        copy.push_back({9, ConsoleLine::Kind::Plain, theirs});
        lines.push_back({8, ConsoleLine::Kind::Chat, mine});
      }
      for (const auto& [got, last] : {std::pair{all(lines), mine}, std::pair{all(copy), theirs}}) {
        ASSERT_EQ(got.size(), in.size() + 3) << where;
        for (std::size_t i = 0; i < in.size(); ++i) {
          EXPECT_EQ(got[i].text, in[i].text) << where << ", line " << i;
          EXPECT_EQ(got[i].kind, in[i].kind) << where << ", line " << i;
          EXPECT_DOUBLE_EQ(got[i].time, in[i].time) << where << ", line " << i;
        }
        for (std::size_t i = in.size(); i < got.size(); ++i) {
          EXPECT_EQ(got[i].text, last) << where << ", line " << i;
        }
      }
      EXPECT_EQ(lines.size(), in.size() + 3) << where;
      EXPECT_EQ(lines.Count(ConsoleLine::Kind::Chat), 4u) << where;
      EXPECT_EQ(copy.Count(ConsoleLine::Kind::Chat), 1u) << where;
    }
  }
}

TEST(ConsoleLines, ManyLinesComeBackWholeAcrossEveryPieceAndWindow) {
  // Lines of every length from 0 to 96 bytes: records fall across the pieces written to the
  // file and across the windows it is read back through.
  ConsoleLines lines(TemporaryFiles());
  std::vector<ConsoleLine> in;
  for (int i = 0; i < 6000; ++i) {
    in.push_back({i * 0.5, static_cast<ConsoleLine::Kind>(i % 4),
                  Text(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26))});
    lines.push_back(in.back());
  }
  std::size_t n = 0;
  lines.ForEach([&](const ConsoleLine& l) {
    if (n < in.size()) {
      EXPECT_EQ(l.text, in[n].text) << "line " << n;
      EXPECT_EQ(l.kind, in[n].kind) << "line " << n;
      EXPECT_DOUBLE_EQ(l.time, in[n].time) << "line " << n;
    }
    ++n;
  });
  EXPECT_EQ(n, in.size());
}

// Both console logs read the lines at once, each in a thread of its own, and copies share the
// file: every reader, of the lines or of a copy, gets every line whole and in order however
// their reads of the file interleave.
TEST(ConsoleLines, ReadersSideBySideEachGetEveryLineInOrder) {
  ConsoleLines lines(TemporaryFiles());
  std::vector<ConsoleLine> in;
  // About a megabyte: many pieces in the file, many windows to read it back through.
  for (int i = 0; i < 20000; ++i) {
    in.push_back({i * 0.25, static_cast<ConsoleLine::Kind>(i % 4),
                  std::to_string(i) + Text(static_cast<std::size_t>(i % 89), 'x')});
    lines.push_back(in.back());
  }
  const ConsoleLines copy = lines;
  constexpr int kReaders = 6;
  std::vector<std::size_t> seen(kReaders), wrong(kReaders);
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&, r] {
      std::size_t n = 0;
      (r % 2 == 0 ? lines : copy).ForEach([&](const ConsoleLine& l) {
        if (n >= in.size() || l.text != in[n].text || l.kind != in[n].kind || l.time != in[n].time)
          ++wrong[static_cast<std::size_t>(r)];
        // Now and then a reader lets the others go first, so that their reads interleave.
        if (++n % 500 == static_cast<std::size_t>(r)) std::this_thread::yield();
      });
      seen[static_cast<std::size_t>(r)] = n;
    });
  }
  for (std::thread& t : readers) t.join();
  for (int r = 0; r < kReaders; ++r) {
    EXPECT_EQ(seen[static_cast<std::size_t>(r)], in.size()) << "reader " << r;
    EXPECT_EQ(wrong[static_cast<std::size_t>(r)], 0u) << "reader " << r;
  }
}

// Every report shows times so: the log, the pages, the graphs and the console logs alike; a
// time is cut after its last digit, never rounded up into the next second.
TEST(Clock, MinutesHoursAndTenthsCutAfterTheLastDigitShown) {
  const std::tuple<double, bool, Text> cases[] = {
      {0, false, "0:00"},          {65.4, false, "1:05"},       {3725, false, "1:02:05"},
      {21.25, true, "0:21.2"},     {59.96, true, "0:59.9"},     {-5, false, "0:00"},
      {1.0 / 0.0, false, "0:00"},  {1e30, false, "2777:46:40"}, {1107, false, "18:27"},
      {59.9, false, "0:59"},       {7200, false, "2:00:00"},    {0.0 / 0.0, false, "0:00"},
      {3599.5, false, "59:59"},    {3599.94, true, "59:59.9"},  {3661.25, true, "1:01:01.2"},
      {1.0 / 0.0, true, "0:00.0"}, {9.04, true, "0:09.0"},      {125.9, false, "2:05"},
  };
  for (const auto& [seconds, tenths, text] : cases) {
    EXPECT_EQ(Clock(seconds, tenths), text) << seconds << (tenths ? " with tenths" : "");
    Text appended = "at ";
    AppendClock(appended, seconds, tenths);
    EXPECT_EQ(appended, "at " + text) << seconds;
  }
}

// The story follows the death messages as counted: a team kill neither adds to the killer's
// streak or run nor ends them, but ends the victim's where the line names one; a suicide ends
// them; first blood is the first kill of another, on the section's clock.
TEST(Counter, TheStoryFollowsTheDeathMessages) {
  Feed q1(DemoFormat::Quake1);
  q1.Time(10).Join(0, "A", 4).Join(1, "B", 4).Join(2, "C", 13).Time(11);
  q1.Say("A becomes bored with life").Time(12);
  q1.Say("C was nailed by A").Time(13);
  q1.Say("A mows down a teammate").Time(14);  // names no victim
  q1.Say("C was nailed by A").Time(15);
  q1.Say("A becomes bored with life").Time(16);
  q1.Say("C was nailed by A").Time(30);
  q1.Say("B was nailed by C");
  const Section s1 = q1.Done().sections[0];
  const PlayerStory& a = Named(s1, "A").story;
  EXPECT_EQ(a.run.longestStreak, 2);
  EXPECT_EQ(a.run.runs, 1);
  EXPECT_EQ(a.run.bestRun, 2);
  EXPECT_EQ(Named(s1, "C").story.favouriteVictim, "B");
  EXPECT_EQ(Named(s1, "C").story.nemesis, "A");
  ASSERT_TRUE(s1.story.firstBlood);
  EXPECT_EQ(s1.story.firstBlood->killer, "A");
  EXPECT_EQ(s1.story.firstBlood->victim, "C");
  EXPECT_DOUBLE_EQ(s1.story.firstBlood->time, 2);

  // Quake 2 tells a team kill by the skins: its victim dies, its killer goes on.
  Feed q2(DemoFormat::Quake2, -1, "ctf");
  q2.Time(0.1).Join(0, "Red1", -1, "male/ctf_r").Join(1, "Red2", -1, "female/ctf_r");
  q2.Join(2, "Blue", -1, "male/ctf_b").Time(1);
  q2.Say("Blue was railed by Red1").Time(2);
  q2.Say("Blue was railed by Red2").Time(3);
  q2.Say("Red2 was railed by Red1").Time(4);  // between two kills of Red2, 2 s apart
  q2.Say("Blue was railed by Red1");          // 3.0 s after Red1's first
  q2.Say("Blue was railed by Red2");
  const Section s2 = q2.Done().sections[0];
  EXPECT_EQ(Named(s2, "Red1").story.run.longestStreak, 2);
  EXPECT_EQ(Named(s2, "Red1").story.run.bestRun, 2);
  EXPECT_EQ(Named(s2, "Red2").story.run.longestStreak, 1);
  EXPECT_EQ(Named(s2, "Red2").story.run.runs, 0);
  EXPECT_FALSE(Named(s2, "Red2").story.nemesis);  // a team kill is no kill
}

namespace {

// Spectators watch a server's recording: no players, and one who turns spectator leaves.
TEST(Counter, SpectatorsAreNoPlayers) {
  Feed f(DemoFormat::QuakeWorld);
  f.Time(1).Join(0, "A").Spectate(1, "Watcher").Join(2, "B").Frags(0, 0).Frags(2, 0).Time(2);
  f.Say("A rides B's rocket").Frags(2, 1).Time(3).Spectate(2, "B", SlotChange::Updated).Time(5);
  const Section s = f.Done().sections[0];
  ASSERT_EQ(s.players.size(), 2u);
  EXPECT_EQ(Named(s, "B").kills, 1);
  EXPECT_DOUBLE_EQ(Named(s, "B").secondsInGame, 2.0);
  EXPECT_DOUBLE_EQ(Named(s, "A").secondsInGame, 4.0);
}

// QuakeWorld's teams are its "team" user infos, only while the server's teamplay is on; the
// section's result is then the teams'.
TEST(Counter, QuakeWorldTeamsFromTheUserInfoWhenTeamplayIsOn) {
  for (const int teamplay : {2, 0}) {
    Feed f(DemoFormat::QuakeWorld, teamplay);
    f.Time(1).Join(0, "A", -1, "", "red").Join(1, "B", -1, "", "blue").Join(2, "C", -1, "", "red");
    for (int slot = 0; slot < 3; ++slot) f.Frags(slot, 0);
    f.Time(2).Say("B rides A's rocket").Frags(0, 1).Time(3).Say("B rides C's rocket").Frags(2, 1);
    f.Time(4).Say("A loses another friend").Frags(0, 0).Time(5);
    const Section s = f.Done().sections[0];
    EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
    EXPECT_EQ(s.teamplay, teamplay > 0);
    EXPECT_EQ(Named(s, "A").team, teamplay > 0 ? "red" : "");
    const Result r = SectionResult(s);
    EXPECT_EQ(r.teams, teamplay > 0);
    if (teamplay == 0) {
      EXPECT_EQ(r.winner, std::optional<Text>("C"));  // A's team kill cost him his point
      continue;
    }
    ASSERT_EQ(s.teams.size(), 2u);
    EXPECT_EQ(s.teams[0].name, "red");
    EXPECT_EQ(s.teams[0].frags, 1);
    EXPECT_EQ(s.teams[0].kills, 2);
    EXPECT_EQ(s.teams[0].teamKills, 1);
    EXPECT_EQ(r.winner, std::optional<Text>("red"));
    EXPECT_EQ(r.margin, 1);
  }
}

// "V was telefragged by his teammate" names no killer: in a team of two it is the other one.
TEST(Counter, ATeammatesTelefragIsTheOnlyTeammatesTeamKill) {
  for (const bool three : {false, true}) {
    Feed f(DemoFormat::QuakeWorld, 2);
    f.Time(1).Join(0, "A", -1, "", "red").Join(1, "B", -1, "", "red").Join(2, "C", -1, "", "blue");
    if (three) f.Join(3, "D", -1, "", "red");
    for (int slot = 0; slot < 4; ++slot) f.Frags(slot, 0);
    f.Time(2).Say("A was telefragged by his teammate");
    if (!three) f.Frags(1, -1);
    f.Time(3);
    const Section s = f.Done().sections[0];
    EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
    EXPECT_EQ(Named(s, "A").deaths, 1) << three;
    EXPECT_EQ(Named(s, "B").teamKills, three ? 0 : 1);
    EXPECT_EQ(Named(s, "B").obituaryFrags, three ? 0 : -1);
  }
}

}  // namespace
}  // namespace kelbo::stats
