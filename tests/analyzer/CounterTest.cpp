// The counting on event sequences written here, each the shape a real demo has been seen to take.
#include "analyzer/stats/Counter.h"
#include "analyzer/stats/Names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace kelbo::stats {
namespace {

using demo::PrintLevel;
using demo::SlotChange;

// Pushes events the way a reader would.
class Feed final {
 public:
  // Starting a level here gives each feed its first section before any event arrives; Level()
  // begins a further one. The protocol number follows from the format.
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
  // The new level is Quake 1 with protocol 15 whatever the constructor was given, so this belongs
  // on a Quake 1 feed. Slots have to be joined again afterwards.
  Feed& Level(const Text& map) {
    demo::LevelStart s;
    s.format = DemoFormat::Quake1;
    s.protocol = 15;
    s.map = map;
    s.gameType = 1;
    counter.OnLevelStart(s);
    return *this;
  }
  // The other helpers pass no time of their own, so an event belongs to the last Time() before it.
  // That makes the order of a chain part of the test: Time(2).Say(...) and Say(...).Time(2) are
  // different demos.
  Feed& Time(double t) {
    counter.OnTime(t);
    return *this;
  }
  // The Quake 1 team test tells teams apart by pants and the Quake 2 one by skin; the other tests
  // can leave both at their defaults.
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
  // Takes the scoreboard's new total, not a change: a player on 3 who loses two is sent as 1.
  Feed& Frags(int slot, int frags, bool recorderStat = false) {
    counter.OnFrags({slot, frags, recorderStat});
    return *this;
  }
  // The defaults suit a death message. Chat can be marked in two ways, by the Chat level or by the
  // flag on another level, and the tests use both.
  Feed& Say(const Text& text, PrintLevel level = PrintLevel::Medium, bool chat = false) {
    demo::PrintLine l;
    l.level = level;
    l.chat = chat;
    l.text = text;
    counter.OnPrint(l);
    return *this;
  }
  // Sends the end event and then collects the result, so this is the last call on a feed.
  Demo Done(bool cutOff = false) {
    demo::DemoEnd e;
    e.cutOff = cutOff;
    e.cutOffReason = "the last block announces 295 bytes, 140 follow";
    counter.OnEnd(e);
    return counter.Finish();
  }

  // Public so that a test can send an event that has no helper here, such as a scoreboard.
  DemoCounter counter{"x.dem"};
};

// A missing name fails the test without stopping it, and the empty static player gives the caller
// something valid to read. Otherwise the reference points into the section's players, so the
// section must outlive it; callers therefore copy the section into a local first.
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
  // One name is the beginning of the other, so a match that stopped at "Ranger" would credit the
  // wrong player. Ranger Two gets a nailgun and a rocket kill and dies by a rocket and by his own
  // hand: 2 kills - 1 suicide = 1 frag, and 2 kills against 2 deaths give an efficiency of 0.5.
  f.Time(1).Join(0, "Ranger").Join(1, "Ranger Two").Frags(0, 0).Frags(1, 0).Time(2);
  f.Say("Ranger was nailed by Ranger Two").Frags(1, 1).Time(3);
  f.Say("Ranger Two rides Ranger's rocket").Frags(0, 1).Time(4);
  f.Say("Ranger rides Ranger Two's rocket").Frags(1, 2).Time(5);
  f.Say("Ranger Two becomes bored with life").Frags(1, 1).Time(9);
  const Demo d = f.Done();
  ASSERT_EQ(d.sections.size(), 1u);
  const Section& s = d.sections[0];
  // Indexing an empty vector in the message does no harm: gtest evaluates the streamed part only
  // when the expectation has failed, and then there is a first warning.
  EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
  const Player& two = Named(s, "Ranger Two");
  EXPECT_EQ(two.frags, 1);
  EXPECT_EQ(two.kills, 2);
  EXPECT_EQ(two.deaths, 2);
  EXPECT_EQ(two.suicides, 1);
  EXPECT_EQ(two.killsByWeapon.at("nailgun"), 1);
  EXPECT_EQ(two.killsByWeapon.at("rocket launcher"), 1);
  EXPECT_EQ(two.deathsByWeapon.at("rocket launcher"), 1);
  // Victims are indexed by player, in the order of the section's players: two kills of Ranger at
  // 0, none of himself at 1.
  EXPECT_EQ(two.victims, (std::vector<int>{2, 0}));
  EXPECT_EQ(two.victimsByWeapon.at("nailgun"), (std::vector<int>{1, 0}));
  EXPECT_DOUBLE_EQ(two.Efficiency(), 0.5);
  EXPECT_DOUBLE_EQ(two.secondsInGame, 8);
  EXPECT_DOUBLE_EQ(s.duration, 8);
  EXPECT_EQ(s.weapons, (std::vector<Text>{"nailgun", "rocket launcher"}));
  ASSERT_FALSE(two.timeline.empty());
  EXPECT_EQ(two.timeline.back().frags, 1);
  // Times run from the first one sent: the suicide at 5 lies 4 seconds after the start at 1, and
  // the end at 9 gives the duration of 8.
  EXPECT_DOUBLE_EQ(two.timeline.back().time, 4);
}

// How the first scoreboard value is taken: the later of two at one instant, a value sent before
// the name, a mid-match start, a join during the recording at 0.
TEST(Counter, BaselinesOfTheScoreboard) {
  Feed f(DemoFormat::QuakeWorld);
  // Stale gets 0 and then 1 at the same instant, and 1 is his baseline. Early's 5 arrives before
  // the slot has a name and must be kept for him. Joiner gets no value on joining, so his first
  // kill is measured from 0. With a wrong baseline, the later kills would show up as a frag
  // difference.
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

TEST(Counter, ADifferenceIsWarnedAndTheScoreboardShown) {
  Feed f(DemoFormat::Quake1);
  f.Time(1).Join(0, "A").Join(1, "B").Frags(0, 0).Frags(1, 0).Time(2);
  f.Say("A was nailed by B").Frags(1, 1).Time(3).Frags(1, 4).Time(4);  // a capture bonus
  const Section s = f.Done().sections[0];
  const Player& b = Named(s, "B");
  EXPECT_EQ(b.frags, 4);
  EXPECT_EQ(b.ShownFrags(), 4);
  // The difference is the death messages' count less the scoreboard's change: 1 - 4 = -3. The
  // scoreboard's value is the one shown.
  EXPECT_EQ(b.fragDifference, -3);
  EXPECT_TRUE(AnyWarning(s, "B: the death messages give 1 frags, the scoreboard changed by 4"));
}

TEST(Counter, SuicidesCostTwoAndChatNeverCounts) {
  Feed f(DemoFormat::QuakeWorld);
  f.Time(1).Join(0, "A").Join(1, "B").Frags(0, 3).Frags(1, 0).Time(2);
  // This wording costs two frags, 3 to 1, where "becomes bored with life" in the first test costs
  // one.
  f.Say("A suicides").Frags(0, 1).Time(3);
  // Three chat lines that end like a death message: two are marked by their level, the third by
  // the flag alone. Counting any of them would give A a kill and B a death.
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
  // The kill total runs on through the rename, 1 as A and then 2 and 3 as A2, and matches the
  // scoreboard. The line that still says A is matched to no one, which leaves B at two deaths
  // instead of three.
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
  // B's time stops when he leaves, 4 - 1 = 3, and C's starts at his own join, 7 - 5 = 2, although
  // both held slot 1.
  EXPECT_DOUBLE_EQ(Named(s, "B").secondsInGame, 3);
  EXPECT_DOUBLE_EQ(Named(s, "C").secondsInGame, 2);
}

TEST(Counter, PlayersWithoutASlotCountFromTheirDeathMessages) {
  Feed f(DemoFormat::Quake1);
  // Bot One gets no Join, so his name is known from the console line alone. It has to come before
  // the death messages that use it.
  f.Time(1).Join(0, "Human").Frags(0, 0).Time(2).Say("Bot One entered the game", PrintLevel::Low);
  f.Say("Human was nailed by Bot One").Time(3).Say("Bot One was nailed by Human").Frags(0, 1);
  f.Say("Bot One suicides");
  const Section s = f.Done().sections[0];
  const Player& bot = Named(s, "Bot One");
  EXPECT_FALSE(bot.slot);
  EXPECT_FALSE(bot.frags);
  EXPECT_EQ(bot.kills, 1);
  EXPECT_EQ(bot.deaths, 2);
  // With no scoreboard value the shown frags come from the death messages: one kill less two for
  // the suicide.
  EXPECT_EQ(bot.ShownFrags(), -1);
  EXPECT_EQ(Named(s, "Human").victims[1], 1);
}

// Where each player's frags-over-time line starts, and what it holds where the scoreboard
// gives nothing: the death messages' count.
TEST(Counter, JoinTimesAndTimelinesFromTheDeathMessagesWhereTheScoreboardIsSilent) {
  // Quake 2: only the recorder's frags are sent; the other one's line is his death lines.
  Feed q2(DemoFormat::Quake2);
  // The clock starts at 0.1, which is why the expected times below end in .9: the kill at 30 lies
  // at 29.9.
  q2.Time(0.1).Join(0, "claire", -1, "female/athena").Join(1, "shloo", -1, "male/grunt");
  q2.Frags(0, 0, true).Time(30).Say("shloo was railed by claire").Frags(0, 1, true);
  q2.Time(104).Say("claire was railed by shloo").Time(150).Join(2, "late", -1, "male/grunt");
  q2.Time(224).Say("claire was railed by shloo").Time(230).Say("late was railed by shloo");
  const Section a = q2.Done().sections[0];
  // Quake 1: a slot's own frags, and a join during play; the slot's death-line points give way
  // to the scoreboard once it speaks.
  Feed q1(DemoFormat::Quake1);
  // B's kill at 6 would put a point at 5 seconds, but his scoreboard value at 7 replaces it, so
  // his line holds just {6, 1}.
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
    // Rounded to tenths because differences such as 30 - 0.1 need not be exact in binary, and the
    // pairs are compared with plain equality below.
    for (const FragPoint& f : p.timeline) line.emplace_back(std::round(f.time * 10) / 10, f.frags);
    EXPECT_EQ(line, c.line) << c.name;
    // A line without points has no last element to read, as with late.
    if (!p.timeline.empty()) {
      EXPECT_EQ(p.timeline.back().frags, p.ShownFrags()) << c.name;
    }
  }
}

TEST(Counter, Quake1TeamKillsNameNoVictimAndShowTheTeams) {
  Feed f(DemoFormat::Quake1);
  // A and B share pants colour 4 and C wears 13, which makes two teams although the feed gave no
  // teamplay setting.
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
  // A's -1 for the team kill and B's 1 for killing C add up to 0 for red.
  EXPECT_EQ(s.teams[0].frags, 0);
  EXPECT_EQ(s.teams[0].teamKills, 1);
  EXPECT_EQ(s.teams[1].deaths, 1);
  EXPECT_TRUE(s.warnings.empty()) << s.warnings[0];
}

TEST(Counter, Quake2TeamKillsByTheSkinAndTheRecordersResetAfterTheMatch) {
  Feed f(DemoFormat::Quake2, -1, "ctf");
  f.Time(0.1).Join(0, "Red1", -1, "male/ctf_r").Join(1, "Red2", -1, "female/ctf_r");
  f.Join(2, "Blue", -1, "male/ctf_b").Frags(0, 0, true).Time(1);
  // The message reads like an ordinary kill; the matching ctf_r skins are what make it a team
  // kill. Red1 therefore goes to -1 here and back to 0 with the kill of Blue.
  f.Say("Red2 was railed by Red1").Frags(0, -1, true).Time(2);
  f.Say("Blue was railed by Red1").Frags(0, 0, true).Time(3);
  f.Say("Red1 was railed by Blue").Time(4);
  f.Say("Red1 wins, 0 to 1.", PrintLevel::High).Frags(0, 0, true).Time(5);
  demo::Scoreboard board;
  // Entries are slot and frags. No other frags are sent for Blue, slot 2, so his 1 comes from this
  // board and agrees with his one kill.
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
  // Claire's one kill must survive the 0 sent at 3, after the win line; taken as a score, it would
  // leave her at 0 and raise a difference.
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
  // Either slot could be the killer, so the section has to say that the name is ambiguous.
  f.Say("Human was railed by Bot");
  const Section s = f.Done().sections[0];
  EXPECT_TRUE(AnyWarning(s, "2 slots share the name Bot"));
}

TEST(Counter, EveryLevelStartsASectionWithItsOwnClock) {
  Feed f(DemoFormat::Quake1);
  f.Time(10).Join(0, "A").Frags(0, 0).Time(40);
  // The clock falls from 40 back to 0.5, so the sections must be timed separately: 40 - 10 = 30
  // and 3.5 - 0.5 = 3. The same name in slot 0 is a new player here, which keeps his suicide out
  // of the first section.
  f.Level("e1m2").Time(0.5).Join(0, "A").Frags(0, 0).Time(3.5).Say("A suicides").Frags(0, -2);
  const Demo d = f.Done(true);
  ASSERT_EQ(d.sections.size(), 2u);
  EXPECT_DOUBLE_EQ(d.sections[0].duration, 30);
  EXPECT_DOUBLE_EQ(d.sections[1].duration, 3);
  EXPECT_EQ(d.sections[1].map, "e1m2");
  EXPECT_EQ(Named(d.sections[1], "A").suicides, 1);
  EXPECT_EQ(Named(d.sections[0], "A").suicides, 0);
  EXPECT_TRUE(d.cutOff);
  // Being cut off concerns the recording as a whole, so the warning is found on the demo.
  ASSERT_EQ(d.warnings.size(), 1u);
  EXPECT_NE(d.warnings[0].find("cut off"), Text::npos);
}

TEST(Counter, KeepsTheConsoleWithItsKindsAndTimes) {
  Feed f(DemoFormat::QuakeWorld);
  f.Time(2).Join(0, "A").Join(1, "B").Time(4.5);
  f.Say("B was nailed by A").Say("A: gg", PrintLevel::Chat).Say("welcome", PrintLevel::High);
  const Demo d = f.Done();
  // The console is read through a callback, so the lines are gathered here to be indexed.
  std::vector<ConsoleLine> lines;
  d.console.ForEach([&lines](const ConsoleLine& l) { lines.push_back(l); });
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(d.console.size(), 3u);
  EXPECT_EQ(lines[0].kind, ConsoleLine::Kind::Obituary);
  EXPECT_EQ(lines[1].kind, ConsoleLine::Kind::Chat);
  EXPECT_EQ(lines[2].kind, ConsoleLine::Kind::Plain);
  EXPECT_EQ(lines[0].text, "B was nailed by A");
  EXPECT_EQ(lines[1].text, "A: gg");
  // Console times count from the section's start too: 4.5 - 2 = 2.5.
  EXPECT_DOUBLE_EQ(lines[0].time, 2.5);
  EXPECT_EQ(d.console.Count(ConsoleLine::Kind::Chat), 1u);
}

}  // namespace
// The lines wait outside memory and come back as they went in, bytes and all; a copy keeps
// the lines it was made with while either adds more: whether the copy is made while the lines
// are all still gathering, or after some reached the file, and whether what either adds then
// stays gathering or goes to the file too.
TEST(ConsoleLines, ComeBackInOrderAndCopiesStayApart) {
  // An empty text and one with a null byte inside are the awkward records. The explicit length 4
  // is needed because the text would otherwise end at the null.
  const std::vector<ConsoleLine> shortOnes = {{0.5, ConsoleLine::Kind::Plain, ""},
                                              {1.25, ConsoleLine::Kind::Chat, Text("a\0b\xff", 4)}};
  std::vector<ConsoleLine> withLong = shortOnes;
  // Long enough to send lines to the file before the copy is made; the short pair alone keeps them
  // gathering.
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
      ConsoleLines lines;
      for (const ConsoleLine& l : in) lines.push_back(l);
      // Copied before either side grows. The additions then alternate, so a shared tail would mix
      // the two texts or overwrite one with the other.
      ConsoleLines copy = lines;
      const Text mine(added, 'f'), theirs(added, 'c');
      for (int i = 0; i < 3; ++i) {
        copy.push_back({9, ConsoleLine::Kind::Plain, theirs});
        lines.push_back({8, ConsoleLine::Kind::Chat, mine});
      }
      for (const auto& [got, last] : {std::pair{all(lines), mine}, std::pair{all(copy), theirs}}) {
        // Fatal, because the loops below index up to this size.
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
      // One chat line was there at the start and three were added to lines; the copy's additions
      // are plain, so it stays at one.
      EXPECT_EQ(lines.Count(ConsoleLine::Kind::Chat), 4u) << where;
      EXPECT_EQ(copy.Count(ConsoleLine::Kind::Chat), 1u) << where;
    }
  }
}

TEST(ConsoleLines, ManyLinesComeBackWholeAcrossEveryPieceAndWindow) {
  // Lines of every length from 0 to 96 bytes: records fall across the pieces written to the
  // file and across the windows it is read back through.
  ConsoleLines lines;
  std::vector<ConsoleLine> in;
  // Length, kind and letter cycle with periods 97, 4 and 26, so a combination first recurs after
  // 5044 lines, and a record read at the wrong place is unlikely to match.
  for (int i = 0; i < 6000; ++i) {
    in.push_back({i * 0.5, static_cast<ConsoleLine::Kind>(i % 4),
                  Text(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26))});
    lines.push_back(in.back());
  }
  std::size_t n = 0;
  lines.ForEach([&](const ConsoleLine& l) {
    // Surplus lines are not compared, which would read past the end of in, but they are still
    // counted. The final check on n catches both too many and too few.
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
  ConsoleLines lines;
  std::vector<ConsoleLine> in;
  // About a megabyte: many pieces in the file, many windows to read it back through.
  for (int i = 0; i < 20000; ++i) {
    // The leading number makes lines differ even where their length and kind agree, so a swapped
    // line is noticed. Quarters are exact in binary, which allows the plain comparison of times
    // below.
    in.push_back({i * 0.25, static_cast<ConsoleLine::Kind>(i % 4),
                  std::to_string(i) + Text(static_cast<std::size_t>(i % 89), 'x')});
    lines.push_back(in.back());
  }
  const ConsoleLines copy = lines;
  constexpr int kReaders = 6;
  // Sized before the threads start, so that each reader writes only to its own element and no lock
  // is needed.
  std::vector<std::size_t> seen(kReaders), wrong(kReaders);
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    // The reader's number is captured by value because the loop goes on changing r; the rest is
    // captured by reference and must stay alive until the joins.
    readers.emplace_back([&, r] {
      std::size_t n = 0;
      (r % 2 == 0 ? lines : copy).ForEach([&](const ConsoleLine& l) {
        // Mismatches are counted here and judged after the joins, so the threads make no test
        // assertions. Here n is still the index of the current line; it is raised in the yield
        // check that follows.
        if (n >= in.size() || l.text != in[n].text || l.kind != in[n].kind || l.time != in[n].time)
          ++wrong[static_cast<std::size_t>(r)];
        // Now and then a reader lets the others go first, so that their reads interleave.
        if (++n % 500 == static_cast<std::size_t>(r)) std::this_thread::yield();
      });
      seen[static_cast<std::size_t>(r)] = n;
    });
  }
  // Must come before the results are read, and before the vectors go out of scope: destroying a
  // thread that was not joined ends the program.
  for (std::thread& t : readers) t.join();
  for (int r = 0; r < kReaders; ++r) {
    EXPECT_EQ(seen[static_cast<std::size_t>(r)], in.size()) << "reader " << r;
    EXPECT_EQ(wrong[static_cast<std::size_t>(r)], 0u) << "reader " << r;
  }
}

TEST(MinutesAndSeconds, WholeSecondsCutAndNoTimeAsNought) {
  const std::pair<double, Text> cases[] = {
      {1107, "18:27"}, {59.9, "0:59"},      {0, "0:00"},    {7200, "120:00"},
      {-5, "0:00"},    {0.0 / 0.0, "0:00"}, {1e30, "0:00"}, {1.0 / 0.0, "0:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(MinutesAndSeconds(seconds), text) << seconds;
}

}  // namespace kelbo::stats
