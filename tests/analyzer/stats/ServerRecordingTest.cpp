// The league duel's server recording against the statistics its server printed into it at the
// match's end: frags, armours and mega healths per player agree, damage taken nearly.
#include "analyzer/demo/DemoReader.h"
#include "analyzer/stats/Counter.h"
#include "analyzer/stats/Names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace kelbo::stats {
namespace {

namespace fs = std::filesystem;

struct Printed {
  int frags = -1;
  int green = -1, yellow = -1, red = -1, megas = -1;
  int taken = -1;
};

// The server's block per player: "_ NAME:", then "  18 (-1) 48.6%", "Armr&mhs: ga:11 ya:14
// ra:13 mh:7" and "  Damage: Tkn:9634 Gvn:9346 Tm:0", the underscores its own font's marks.
std::map<Text, Printed> PrintedStatistics(const ConsoleLines& console) {
  std::map<Text, Printed> out;
  Text player;
  bool inStatistics = false;
  console.ForEach([&](const ConsoleLine& line) {
    const Text text = ReadableName(line.text);
    if (text == "Player statistics:") inStatistics = true;
    if (!inStatistics) return;
    if (text.size() > 3 && text.ends_with(':') && text[1] == ' ') {
      player = text.substr(2, text.size() - 3);
      out[player];
      return;
    }
    if (player.empty()) return;
    Printed& p = out[player];
    int frags = 0;
    char open = 0;
    if (std::sscanf(text.c_str(), " %d %c", &frags, &open) == 2 && open == '(') p.frags = frags;
    std::sscanf(text.c_str(), "Armr&mhs: ga:%d ya:%d ra:%d mh:%d", &p.green, &p.yellow, &p.red,
                &p.megas);
    std::sscanf(text.c_str(), " Damage: Tkn:%d", &p.taken);
  });
  return out;
}

TEST(ServerRecording, AgreesWithTheStatisticsTheServerPrinted) {
  const fs::path path = fs::path(KELBO_DEMO_DIR) / "qw28-mvd-duel-aerowalk.mvd";
  if (!fs::exists(path)) GTEST_SKIP() << "no " << path;
  DemoCounter counter(path.filename().string());
  ReadDemoFile(path.string(), &counter);
  const Demo demo = counter.Finish();
  EXPECT_EQ(demo.recording, Recording::Server);
  const std::map<Text, Printed> printed = PrintedStatistics(demo.console);
  ASSERT_EQ(printed.size(), 2u);
  ASSERT_EQ(demo.sections.size(), 1u);
  const Section& s = demo.sections[0];
  ASSERT_EQ(s.players.size(), 2u) << [&s] {
    Text names;
    for (const Player& p : s.players) names += " [" + ReadableName(p.name) + "]";
    return names;
  }();
  for (const Player& p : s.players) {
    const auto it = printed.find(ReadableName(p.name));
    ASSERT_NE(it, printed.end()) << p.name;
    const Printed& want = it->second;
    EXPECT_EQ(p.ShownFrags(), want.frags) << p.name;
    EXPECT_EQ(p.obituaryFrags, want.frags) << p.name;
    EXPECT_TRUE(p.own.known) << p.name;
    EXPECT_EQ(p.own.armours.green, want.green) << p.name;
    EXPECT_EQ(p.own.armours.yellow, want.yellow) << p.name;
    EXPECT_EQ(p.own.armours.red, want.red) << p.name;
    EXPECT_EQ(p.own.megaHealths, want.megas) << p.name;
    // What armour and health lost is 4% and 1% above the server's own count on this duel;
    // what it leaves out (perhaps the players' own rockets) is not known: within 5%.
    EXPECT_LE(std::abs(p.own.damageTaken - want.taken) * 20, want.taken)
        << p.name << ": " << p.own.damageTaken << " against " << want.taken;
  }
}

}  // namespace
}  // namespace kelbo::stats
