// On every real demo in hand, the frags the death messages give agree with each player's
// scoreboard change, except where the demo itself shows why not; each such case is in the
// table with the reason found by reading the demo's own console lines.
#include "analyzer/demo/DemoReader.h"
#include "analyzer/stats/Counter.h"
#include "analyzer/stats/Names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace kelbo::stats {
namespace {

namespace fs = std::filesystem;

enum class Why {
  NoLine,       // the scoreboard moves with no line printed at all
  Holes,        // the recording has holes: frags scored then have no line
  SharedNames,  // slots share names, the layout lists only the top 12
  UnreadText,   // a mod's own death text of a shape no pattern reads
};

struct Disagreement {
  const char* demo;
  const char* player;  // as it reads
  int difference;      // death messages' frags less the scoreboard's change
  Why why;
  const char* reason;
};

const Disagreement kDisagreements[] = {
    {"nq15-dm-12players-dm6.dem", "hasher", -1, Why::NoLine,
     "a point at 1:23.8 with no line printed anywhere near it"},
    {"nq15-dm-12players-dm6.dem", "Duke Nukem", -1, Why::NoLine,
     "a point at 2:09.8, just after his \"becomes bored with life\", with no line"},
    {"nq15-dm-truncated-last-block.dem", "-=mikeBot=-", -9, Why::Holes,
     "the recording bot stalls (51 gaps of over a second, 275 s): his frags go from 1 to 10 "
     "at a single kill line"},
    {"nq15-dm-truncated-last-block.dem", "]AMC[ Steele", -4, Why::Holes,
     "the same holes: his frags jump by 3 at two single kill lines"},
    {"nq15-ctf-ctf1-16players.dem", "turd", 1, Why::UnreadText,
     "his point lost at 9:25.0 is the mod's own drowning text \"turd forgot how to swim\""},
    {"nq15-ctf-ctf1-16players.dem", "BoC-MacAttack", -1, Why::UnreadText,
     "his point at 5:19.7 is the mod's own axe kill text \"JimHoffa's skull sharpened "
     "BoC-MacAttack's axe\", which names the victim first with \"'s\""},
    {"q2-34-dm-3bots.dm2", "Adion", -4, Why::SharedNames,
     "15 bots in 3 names; slots 2 and 3 are missing from the last top-12 layout, and the "
     "layouts hold more than the 122 death lines give"},
    {"q2-34-dm-3bots.dm2", "TRex", -2, Why::SharedNames, "as Adion: slot 6 is in no layout at all"},
    {"q2-34-dm-3bots.dm2", "VoodooBot", -4, Why::SharedNames,
     "as Adion: every slot is listed, the layouts still hold 4 more than the lines"},
};

TEST(RealDemoFrags, DeathMessagesAgreeWithTheScoreboardOrTheTableSaysWhy) {
  const fs::path dir = KELBO_DEMO_DIR;
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no real demos at " << dir;
  std::map<std::pair<Text, Text>, const Disagreement*> expected;
  for (const Disagreement& d : kDisagreements) expected[{d.demo, d.player}] = &d;
  std::map<std::pair<Text, Text>, bool> seen;
  int demos = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const Text name = entry.path().filename().string();
    const Text ext = entry.path().extension().string();
    if (ext != ".dem" && ext != ".qwd" && ext != ".mvd" && ext != ".dm2") continue;
    DemoCounter counter(name, {false, nullptr, {}});
    try {
      ReadDemoFile(entry.path().string(), &counter);
    } catch (const UnsupportedProtocol&) {
      continue;  // a variant engine's demo, refused by design
    }
    ++demos;
    const Demo demo = counter.Finish();
    for (const Section& s : demo.sections) {
      for (const Player& p : s.players) {
        // The frags-over-time line ends where the scoreboard does (Quake 2's reset of the
        // recorder's stat after the match is no point of it either).
        if (!p.timeline.empty()) {
          EXPECT_EQ(p.timeline.back().frags, p.ShownFrags())
              << name << ": " << ReadableName(p.name);
        }
        if (!p.fragDifference) continue;
        const auto key = std::make_pair(name, ReadableName(p.name));
        const auto it = expected.find(key);
        if (it == expected.end()) {
          ADD_FAILURE() << name << ": " << key.second << " differs by " << *p.fragDifference
                        << " and the table gives no reason";
          continue;
        }
        seen[key] = true;
        EXPECT_EQ(*p.fragDifference, it->second->difference) << name << ": " << key.second;
        switch (it->second->why) {
          case Why::Holes:
            EXPECT_GT(s.holes, 0) << name;
            break;
          case Why::SharedNames:
            EXPECT_TRUE(std::any_of(s.warnings.begin(), s.warnings.end(), [&](const Text& w) {
              return w.find("slots share the name " + key.second) != Text::npos;
            })) << name;
            break;
          case Why::NoLine:
            EXPECT_EQ(s.holes, 0) << name << ": holes would explain it too";
            break;
          case Why::UnreadText:
            break;
        }
      }
    }
  }
  EXPECT_GE(demos, 10);
  for (const Disagreement& d : kDisagreements) {
    EXPECT_TRUE(seen[std::make_pair(Text(d.demo), Text(d.player))])
        << d.demo << ": " << d.player << " agrees now";
  }
}

// The capture-the-flag demo: its announcements show the teams (by pants colour), its captures
// are counted, and the scores its recorder noted are its scoreboard's, which the death
// messages and the mod's points agree with.
TEST(RealDemoFrags, TheCaptureTheFlagDemosTeamsAndScores) {
  const fs::path path = fs::path(KELBO_DEMO_DIR) / "nq15-ctf-ctf1-16players.dem";
  if (!fs::exists(path)) GTEST_SKIP() << "no " << path;
  DemoCounter counter(path.filename().string(), {false, nullptr, {}});
  ReadDemoFile(path.string(), &counter);
  const Demo demo = counter.Finish();
  ASSERT_GE(demo.sections.size(), 1u);
  const Section& s = demo.sections[0];
  EXPECT_TRUE(s.teamplay);
  ASSERT_EQ(s.teams.size(), 2u);
  std::map<Text, const Team*> teams;
  for (const Team& t : s.teams) teams[t.name] = &t;
  ASSERT_TRUE(teams.count("red") && teams.count("blue"));
  // Its console prints 4 captures of the blue flag and 2 of the red one.
  EXPECT_EQ(teams["red"]->captures, 4);
  EXPECT_EQ(teams["blue"]->captures, 2);
  // Each player is in the team of their pants colour.
  for (const auto& [name, team] : teams) {
    for (int m : team->members) EXPECT_EQ(s.players[m].pants, name == "red" ? 4 : 13) << name;
  }
  for (const auto& [player, score] : {std::pair<Text, int>{"cad man", 100}, {"the_dm-ohio", 90}}) {
    const auto p = std::find_if(s.players.begin(), s.players.end(),
                                [&](const Player& q) { return q.name == player; });
    ASSERT_NE(p, s.players.end()) << player;
    EXPECT_EQ(p->frags, score) << player;
    EXPECT_FALSE(p->fragDifference) << player;
  }
}

// Cut anywhere, a real demo still counts into numbers that hold together: every death is a
// kill's, a suicide's or (Quake 2) a team kill's, and no victim table holds more than the kills.
TEST(RealDemoFrags, EveryCutOfARealDemoCountsConsistently) {
  const fs::path dir = KELBO_DEMO_DIR;
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no real demos at " << dir;
  for (const char* name :
       {"nq15-dm-12players-dm6.dem", "qw28-dm-2players-start.qwd", "q2-34-dm-3bots.dm2"}) {
    std::ifstream in(dir / name, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(bytes.empty()) << name;
    for (std::size_t cut = 1; cut < bytes.size(); cut += 7919) {
      DemoCounter counter(name);
      demo::MemorySource source(bytes.data(), cut);
      try {
        demo::ReadDemoEvents(source, Text(name), counter);
      } catch (const DemoError&) {
        continue;  // too little left to be a demo
      }
      const Demo d = counter.Finish();
      for (const Section& s : d.sections) {
        int deaths = 0, accounted = -s.unnamedVictims;
        for (const Player& p : s.players) {
          deaths += p.deaths;
          accounted += p.kills + p.suicides;
          if (d.format == DemoFormat::Quake2) accounted += p.teamKills;
          int tabled = 0;
          for (const VictimRow::Entry& e : p.victims) tabled += e.kills;
          EXPECT_LE(tabled, p.kills) << name << " cut at " << cut;
        }
        EXPECT_EQ(deaths, accounted) << name << " cut at " << cut;
      }
    }
  }
}

}  // namespace
}  // namespace kelbo::stats
