// The events the readers push: from real demos, from small demos written here, and from every
// truncation of a real demo of each format.
#include "DemoBuilder.h"
#include "analyzer/demo/DemoReader.h"
#include "analyzer/demo/PipedSink.h"
#include "tests/support/TestName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace kelbo {
namespace {

using demo::FragUpdate;
using demo::LevelInfo;
using demo::LevelStart;
using demo::PlayerSlot;
using demo::PrintLevel;
using demo::PrintLine;
using demo::SlotChange;
using testing::Bytes;
namespace fs = std::filesystem;

const fs::path kDemoDir = KELBO_DEMO_DIR;

// Keeps every event, and checks the order the header promises as it goes.
class Recorder final : public demo::EventSink {
 public:
  void OnLevelStart(const LevelStart& e) override {
    Note();
    levels.push_back(e);
  }
  void OnLevelInfo(const LevelInfo& e) override {
    Note();
    infos.push_back(e);
  }
  void OnTime(double seconds) override {
    Note();
    times.push_back(seconds);
  }
  void OnPlayerSlot(const PlayerSlot& e) override {
    Note();
    slots.push_back(e);
  }
  void OnPrint(const PrintLine& e) override {
    Note();
    prints.push_back(e);
  }
  void OnFrags(const FragUpdate& e) override {
    Note();
    frags.push_back(e);
  }
  void OnScoreboard(const demo::Scoreboard& e) override {
    Note();
    boards.push_back(e);
  }
  void OnIntermission() override {
    Note();
    ++intermissions;
  }
  void OnMatchMark(const demo::MatchMark& e) override {
    Note();
    marks.push_back({e, times.empty() ? 0 : times.back()});
  }
  void OnOwnUpdate(const demo::OwnUpdate& e) override {
    Note();
    owns.push_back(e);
  }
  void OnEnd(const demo::DemoEnd& e) override {
    Note();
    end = e;
  }

  // Console lines (not centre prints) as text.
  std::vector<Text> Lines() const {
    std::vector<Text> out;
    for (const PrintLine& p : prints) {
      if (!p.centre) out.push_back(p.text);
    }
    return out;
  }
  const PrintLine* Line(const Text& text) const {
    for (const PrintLine& p : prints) {
      if (p.text == text) return &p;
    }
    return nullptr;
  }
  // The map as the level start or a later fact gives it.
  Text Map() const {
    if (!levels.empty() && !levels[0].map.empty()) return levels[0].map;
    for (const LevelInfo& i : infos) {
      if (i.map) return *i.map;
    }
    return {};
  }

  std::vector<LevelStart> levels;
  std::vector<LevelInfo> infos;
  std::vector<double> times;
  std::vector<PlayerSlot> slots;
  std::vector<PrintLine> prints;
  std::vector<FragUpdate> frags;
  std::vector<demo::Scoreboard> boards;
  int intermissions = 0;
  std::vector<std::pair<demo::MatchMark, double>> marks;  // with the time they came at
  std::vector<demo::OwnUpdate> owns;
  std::optional<demo::DemoEnd> end;
  int eventsAfterEnd = 0;

 private:
  void Note() {
    if (end) ++eventsAfterEnd;
  }
};

Recorder Read(const std::vector<unsigned char>& bytes, const Text& name) {
  Recorder r;
  demo::MemorySource source(bytes);
  demo::ReadDemoEvents(source, name, r);
  return r;
}

std::vector<unsigned char> Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// ---------------------------------------------------------------------------------------
// Real demos.

struct ExpectedLine {
  const char* text;
  PrintLevel level;
  bool chat;
};

struct RealEvents {
  const char* file;
  const char* map;
  int maxClients;  // from the level start or a later fact
  std::optional<int> recorderSlot;
  int intermissions;
  std::vector<ExpectedLine> lines;
  std::vector<const char*> joined;  // names of some slots that join
  bool unfinished = false;          // the recording stopped without its closing message
};

void PrintTo(const RealEvents& d, std::ostream* os) { *os << d.file; }

std::vector<RealEvents> RealDemos() {
  const auto low = PrintLevel::Low;
  const auto medium = PrintLevel::Medium;
  const auto high = PrintLevel::High;
  const auto chat = PrintLevel::Chat;
  return {
      {"q2-34-duel-q2rdm2.dm2",
       "q2rdm2",
       25,
       2,
       1,
       {{"shloo was railed by claire", medium, false},
        {"claire was cut in half by shloo's chaingun", medium, false},
        {"claire wins, 4 to 2.", high, false},
        {"shloo: gg", chat, true}},
       {"claire", "shloo"}},
      {"q2-34-chat-q2dm1.dm2", "q2dm1", 8, 0, 0, {}, {"claire"}},
      {"q2-34-dm-3bots.dm2",
       "ctc1",
       15,
       std::nullopt,
       0,  // the recorder is frozen from its first frame on: a camera, no intermission
       {{"Adion was railed by VoodooBot", medium, false}},
       {"VoodooBot", "Adion", "TRex"}},
      {"qw28-dm-2players-start.qwd",
       "start",
       8,
       1,
       0,
       {{"Biff sucks it down", medium, false},
        {"Biff accepts Mongoose's shaft", medium, false},
        {"Mongoose: bug demo", chat, true}},
       {"Biff", "Mongoose"}},
      {"qw28-trick-spectator-e1m2.qwd", "e1m2", 2, 1, 0, {}, {}},
      // A server's recording: no recording player; a chat line sent to every slot comes once.
      {"qw28-mvd-duel-aerowalk.mvd",
       "aerowalk",
       2,
       std::nullopt,
       1,
       {{"reppie accepts locust's shaft", medium, false}, {"locust: ehe", chat, true}},
       {"reppie", "locust"}},
      {"nq15-dm-12players-dm6.dem",
       "dm6",
       16,
       0,
       1,
       {{"VERSION 1.01 SERVER (41098 CRC)", low, false}},
       {"Duke Nukem"}},
      // A bot's recording that stops after a print: no disconnect closes it.
      {"nq15-dm-9players-dm6.dem", "dm6", 10, 7, 0, {}, {}, true},
      {"nq15-sp-e1m3.dem", "e1m3", 1, 0, 0, {}, {"player"}},
      {"nq999-sp.dem", "e1m3", 1, 0, 0, {}, {}},
  };
}

class RealEventsTest : public ::testing::TestWithParam<RealEvents> {};

TEST_P(RealEventsTest, TellTheLevelPlayersLinesAndEnd) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  const RealEvents& d = GetParam();
  const std::vector<unsigned char> bytes = Slurp(kDemoDir / d.file);
  const Recorder r = Read(bytes, d.file);

  ASSERT_EQ(r.levels.size(), 1u);
  EXPECT_EQ(r.Map(), d.map);
  int maxClients = r.levels[0].maxClients;
  for (const LevelInfo& i : r.infos) maxClients = i.maxClients.value_or(maxClients);
  EXPECT_EQ(maxClients, d.maxClients);
  std::optional<int> recorder = r.levels[0].recorderSlot;
  for (const LevelInfo& i : r.infos) recorder = i.recorderSlot ? i.recorderSlot : recorder;
  EXPECT_EQ(recorder, d.recorderSlot);
  EXPECT_EQ(r.intermissions, d.intermissions);
  for (const ExpectedLine& line : d.lines) {
    const PrintLine* p = r.Line(line.text);
    ASSERT_NE(p, nullptr) << line.text;
    EXPECT_EQ(p->level, line.level) << line.text;
    EXPECT_EQ(p->chat, line.chat) << line.text;
  }
  for (const char* name : d.joined) {
    EXPECT_TRUE(std::any_of(r.slots.begin(), r.slots.end(), [&](const PlayerSlot& s) {
      return s.change == SlotChange::Joined && s.name == name;
    })) << name;
  }
  // No printed line keeps its newline: lines are split there.
  for (const PrintLine& p : r.prints) {
    if (!p.centre) {
      EXPECT_EQ(p.text.find('\n'), Text::npos) << p.text;
    }
  }
  // Time only moves forward within the one level.
  EXPECT_TRUE(std::is_sorted(r.times.begin(), r.times.end()));
  ASSERT_TRUE(r.end.has_value());
  EXPECT_EQ(r.end->cutOff, d.unfinished);
  if (d.unfinished) {
    EXPECT_EQ(r.end->cutOffReason,
              "the demo ends without the disconnect that closes a finished recording");
  }
  EXPECT_EQ(r.end->size, bytes.size());
  EXPECT_EQ(r.eventsAfterEnd, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, RealEventsTest, ::testing::ValuesIn(RealDemos()),
                         [](const ::testing::TestParamInfo<RealEvents>& info) {
                           return kelbo::testing::TestName(info.param.file);
                         });

int MediumLines(const Recorder& r) {
  return static_cast<int>(std::count_if(r.prints.begin(), r.prints.end(), [](const PrintLine& p) {
    return p.level == PrintLevel::Medium;
  }));
}

// The league duel as the server recorded it, walked to its last byte: every frame framed and
// every message of each understood (a whole frame that fails to parse refuses the demo).
TEST(RealEventDetails, ServerRecordingOfADuelIsReadWhole) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  const std::vector<unsigned char> bytes = Slurp(kDemoDir / "qw28-mvd-duel-aerowalk.mvd");
  demo::MemorySource source(bytes);
  Recorder r;
  ASSERT_EQ(demo::ReadDemoEvents(source, "duel.mvd", r), DemoFormat::QuakeWorld);
  ASSERT_TRUE(r.end.has_value());
  EXPECT_FALSE(r.end->cutOff) << r.end->cutOffReason;
  EXPECT_EQ(r.end->size, bytes.size());
  EXPECT_EQ(r.end->blocks, 42063);  // frames, counted by walking the framing alone
  ASSERT_EQ(r.levels.size(), 1u);
  EXPECT_EQ(r.levels[0].recording, Recording::Server);
  EXPECT_FALSE(r.levels[0].recorderSlot.has_value());
  EXPECT_EQ(r.levels[0].gameFolder, "qw");
  EXPECT_EQ(r.levels[0].title, "Aerowalk");

  // Two players and six spectators, each told apart by the user info.
  std::vector<Text> players, spectators;
  for (const PlayerSlot& slot : r.slots) {
    if (slot.change == SlotChange::Joined)
      (slot.spectator ? spectators : players).push_back(slot.name);
  }
  EXPECT_EQ(players, (std::vector<Text>{"reppie", "locust"}));
  std::sort(spectators.begin(), spectators.end());
  EXPECT_EQ(spectators, (std::vector<Text>{"afax", "brv", "jinxd", "kaka", "mrbeats", "ruskie"}));

  // 39 obituaries (37 kills, two self-inflicted), each once.
  EXPECT_EQ(MediumLines(r), 39);
  // The server's marks: a countdown each second, the start, the end 600.06 s later (a
  // timelimit of 10), and no overtime.
  int countdowns = 0;
  std::optional<double> begun, over;
  for (const auto& [mark, at] : r.marks) {
    if (mark.kind == demo::MatchMarkKind::Countdown) ++countdowns;
    if (mark.kind == demo::MatchMarkKind::Begun) begun = at;
    if (mark.kind == demo::MatchMarkKind::Over) over = at;
    EXPECT_NE(mark.kind, demo::MatchMarkKind::Overtime) << mark.text;
  }
  EXPECT_EQ(countdowns, 10);
  ASSERT_TRUE(begun && over);
  EXPECT_NEAR(*over - *begun, 600.06, 0.005);

  // Each player's own stats and the damage they took, for the two players only.
  std::map<int, int> stats, damages;
  std::map<int, std::int32_t> lastHealth;
  for (const demo::OwnUpdate& u : r.owns) {
    if (u.kind == demo::OwnKind::Stat) {
      ++stats[u.slot];
      if (u.stat == demo::kStatHealth) lastHealth[u.slot] = u.value;
    } else {
      ++damages[u.slot];
      EXPECT_GT(u.armour + u.blood, 0);
    }
  }
  EXPECT_EQ(stats.size(), 2u);
  EXPECT_EQ(damages.size(), 2u);
  for (int slot : {0, 1}) {
    EXPECT_GT(stats[slot], 1000) << slot;
    EXPECT_GT(damages[slot], 100) << slot;
  }
  // The server's own statistics end with reppie (slot 0) at 56 health, locust at 100.
  EXPECT_EQ(lastHealth[0], 56);
  EXPECT_EQ(lastHealth[1], 100);
}

TEST(RealEventDetails, Quake2DuelHasSixObituariesAndTheRecordersFrags) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  const Recorder r = Read(Slurp(kDemoDir / "q2-34-duel-q2rdm2.dm2"), "d.dm2");
  // Six obituaries and one anticheat notice print at the obituary level.
  EXPECT_EQ(MediumLines(r), 7);
  // claire records (slot 2): her frag stat from 0 to 4, then the reset after the match.
  std::vector<int> values;
  for (const FragUpdate& f : r.frags) {
    EXPECT_TRUE(f.fromRecorderStat);
    EXPECT_EQ(f.slot, 2);
    values.push_back(f.frags);
  }
  EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 4, 0}));
  // Slot 3 changes hands without being emptied first.
  EXPECT_TRUE(std::any_of(r.slots.begin(), r.slots.end(), [](const PlayerSlot& s) {
    return s.slot == 3 && s.change == SlotChange::Renamed && s.name == "DirkNight";
  }));
}

TEST(RealEventDetails, Quake2LayoutGivesEveryListedScore) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  const Recorder r = Read(Slurp(kDemoDir / "q2-34-dm-3bots.dm2"), "b.dm2");
  ASSERT_FALSE(r.boards.empty());
  const std::vector<std::pair<int, int>> first = {{7, 4}, {0, 3},  {14, 3}, {2, 2},
                                                  {9, 2}, {10, 2}, {12, 2}, {1, 1},
                                                  {4, 1}, {5, 1},  {8, 1},  {13, 1}};
  EXPECT_EQ(r.boards.front().entries, first);
  // The recorder holds no slot: its frag stat comes with slot -1.
  ASSERT_FALSE(r.frags.empty());
  EXPECT_EQ(r.frags.front().slot, -1);
}

TEST(RealEventDetails, QuakeWorldUserInfoGivesColoursTeamSkinAndSpectators) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  const Recorder r = Read(Slurp(kDemoDir / "qw28-trick-spectator-e1m2.qwd"), "t.qwd");
  ASSERT_EQ(r.slots.size(), 3u);
  EXPECT_EQ(r.slots[1].slot, 1);
  EXPECT_EQ(r.slots[1].team, "#fnu");
  EXPECT_EQ(r.slots[1].skin, "fnu_1");
  EXPECT_EQ(r.slots[1].shirt, 6);
  EXPECT_EQ(r.slots[1].pants, 8);
  EXPECT_FALSE(r.slots[1].spectator);
  EXPECT_TRUE(r.slots[0].spectator);
  EXPECT_TRUE(r.slots[2].spectator);

  const Recorder start = Read(Slurp(kDemoDir / "qw28-dm-2players-start.qwd"), "s.qwd");
  EXPECT_EQ(MediumLines(start), 3);  // two kills and a death in the water
  ASSERT_FALSE(start.infos.empty());
  EXPECT_EQ(start.infos[0].teamplay, 0);
  EXPECT_EQ(start.infos[0].deathmatch, 1);
  // Frags come for every slot, held or not; Biff starts the recording at -1.
  ASSERT_FALSE(start.frags.empty());
  EXPECT_EQ(start.frags.front().slot, 0);
  EXPECT_EQ(start.frags.front().frags, -1);
}

TEST(RealEventDetails, Quake1ServerGreetingIsHighlightedAndComesBeforeTheLevel) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  const Recorder r = Read(Slurp(kDemoDir / "nq15-dm-12players-dm6.dem"), "g.dem");
  const PrintLine* version = r.Line("VERSION 1.01 SERVER (41098 CRC)");
  ASSERT_NE(version, nullptr);
  EXPECT_TRUE(version->highlighted);
  EXPECT_FALSE(version->chat);
  EXPECT_EQ(r.levels[0].gameType, 1);
  std::vector<Text> names;
  for (const PlayerSlot& s : r.slots) {
    if (s.change == SlotChange::Joined || s.change == SlotChange::Renamed) names.push_back(s.name);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  EXPECT_EQ(names.size(), 12u);
}

// ---------------------------------------------------------------------------------------
// Small demos written here.

Bytes Q1ServerInfo(const Text& map = "e1m1") {
  Bytes b;
  b.U8(11).I32(15).U8(8).U8(1).Str("level").Str("maps/" + map + ".bsp").Str("").Str("");
  return b;
}

std::vector<unsigned char> Q1Demo(const std::vector<Bytes>& blocks) {
  Bytes demo;
  demo.Raw("-1\n");
  for (const Bytes& b : blocks) demo.Append(testing::Quake1Block(b));
  return demo.data;
}

Bytes Q1Print(const std::string& text) { return Bytes().U8(8).Str(text); }

// A last block whole by its length but garbled inside is read up to its last good message and
// the demo is cut off there; the same block before another, or as the only one, refuses it.
TEST(GarbledBlock, TheLastIsReadUpToItsLastGoodMessage) {
  Bytes garbled = Q1Print("last words\n");
  garbled.U8(60).U8(1).U8(2);  // no message of Quake 1
  Bytes packet;
  packet.I32(2).I32(1).U8(8).U8(2).Str("last words\n").U8(99).U8(1);
  Bytes qw;
  qw.data = testing::QuakeWorldDemo();
  qw.F32(5.0f).U8(1).I32(static_cast<std::int64_t>(packet.Size())).Append(packet);
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
    std::int64_t blocks;
  } cases[] = {
      {"x.dem", Q1Demo({Q1ServerInfo().Append(Q1Print("first\n")), garbled}), 1},
      {"x.qwd", qw.data, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Recorder r = Read(c.bytes, c.name);
    ASSERT_TRUE(r.end.has_value());
    EXPECT_TRUE(r.end->cutOff);
    EXPECT_TRUE(r.end->cutOffReason.starts_with("the last block is damaged: unknown "))
        << r.end->cutOffReason;
    EXPECT_EQ(r.end->blocks, c.blocks);
    ASSERT_FALSE(r.Lines().empty());
    EXPECT_EQ(r.Lines().back(), "last words");
    EXPECT_TRUE(ReadDemo(c.bytes, c.name).cutOff);
  }
  EXPECT_THROW(Read(Q1Demo({Q1ServerInfo(), garbled, Bytes().U8(2)}), "x.dem"), DemoError);
  EXPECT_THROW(Read(Q1Demo({Q1ServerInfo().Append(garbled)}), "x.dem"), DemoError);
}

TEST(ServerRecording, FramesAndMultiViewMessagesReadAsTheServerSentThem) {
  for (const char* name : {"x.mvd", "x.dem"}) {
    SCOPED_TRACE(name);
    const Recorder r = Read(testing::ServerDemo(), name);
    ASSERT_EQ(r.levels.size(), 1u);
    EXPECT_EQ(r.levels[0].recording, Recording::Server);
    EXPECT_EQ(r.levels[0].title, "The Abandoned Base");
    EXPECT_EQ(r.Map(), "dm4");
    ASSERT_EQ(r.slots.size(), 2u);
    EXPECT_EQ(r.slots[0].name, "Al");
    EXPECT_FALSE(r.slots[0].spectator);
    EXPECT_EQ(r.slots[1].name, "Eye");
    EXPECT_TRUE(r.slots[1].spectator);
    EXPECT_EQ(r.Lines(), (std::vector<Text>{"Al: hi", "The match has begun!"}));
    ASSERT_EQ(r.marks.size(), 1u);
    EXPECT_EQ(r.marks[0].first.kind, demo::MatchMarkKind::Begun);
    EXPECT_DOUBLE_EQ(r.marks[0].second, 0.045);
    ASSERT_EQ(r.owns.size(), 3u);
    EXPECT_EQ(r.owns[0].kind, demo::OwnKind::Damage);
    EXPECT_EQ(std::tie(r.owns[0].slot, r.owns[0].armour, r.owns[0].blood),
              std::make_tuple(0, 5, 20));
    EXPECT_EQ(std::tie(r.owns[1].stat, r.owns[1].value), std::make_tuple(demo::kStatHealth, 80));
    EXPECT_EQ(std::tie(r.owns[2].stat, r.owns[2].value), std::make_tuple(demo::kStatItems, 0x2000));
    ASSERT_EQ(r.frags.size(), 1u);
    EXPECT_EQ(r.frags[0].frags, 1);
    // The level's start repeats the time, as in a client's recording.
    EXPECT_EQ(r.times, (std::vector<double>{0, 0, 0.010, 0.030, 0.035, 0.040, 0.045, 0.050}));
    ASSERT_TRUE(r.end.has_value());
    EXPECT_FALSE(r.end->cutOff) << r.end->cutOffReason;
    EXPECT_EQ(r.end->blocks, 9);
    EXPECT_EQ(ReadDemo(testing::ServerDemo(), name).recording, Recording::Server);
  }
  EXPECT_EQ(ReadDemo(testing::QuakeWorldDemo(), "x.qwd").recording, Recording::Client);
}

// The server's marks on the match are its own lines, at their start; a player's chat or a line
// that only mentions them marks nothing.
TEST(ServerRecording, MatchMarksComeFromTheServersLines) {
  const auto high = [](const std::string& text) { return Bytes().U8(8).U8(2).Str(text); };
  const auto alternate = [](std::string text) {
    for (char& c : text) c = static_cast<char>(c | (c == '\n' ? 0 : 0x80));
    return text;
  };
  const struct {
    const char* what;
    Bytes messages;
    std::vector<demo::MatchMarkKind> marks;
  } cases[] = {
      {"start", high("The match has begun!\n"), {demo::MatchMarkKind::Begun}},
      {"end", high("The match is over\n"), {demo::MatchMarkKind::Over}},
      {"end in the alternate font",
       high(alternate("The match is over\n")),
       {demo::MatchMarkKind::Over}},
      {"countdown centre print, its settings inside",
       Bytes().U8(26).Str("Countdown: 9\n\nDeathmatch  3\nOvertime    5\n"),
       {demo::MatchMarkKind::Countdown}},
      {"overtime", high("Overtime: 5 minutes more\n"), {demo::MatchMarkKind::Overtime}},
      {"a chat line of the same words", Bytes().U8(8).U8(3).Str("The match has begun!\n"), {}},
      {"a mention", high("Al thinks The match is over\n"), {}},
      {"an obituary-level line", Bytes().U8(8).U8(1).Str("The match has begun\n"), {}},
      {"start and end, split across prints",
       high("The match ").Append(high("has begun!\nThe match is over\n")),
       {demo::MatchMarkKind::Begun, demo::MatchMarkKind::Over}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Recorder r = Read(testing::ServerDemoWith(c.messages), "x.mvd");
    std::vector<demo::MatchMarkKind> marks;
    for (const auto& [mark, at] : r.marks) {
      marks.push_back(mark.kind);
      EXPECT_DOUBLE_EQ(at, 0.010);
    }
    EXPECT_EQ(marks, c.marks);
  }
}

TEST(PrintJoining, Quake1LinesAreJoinedAcrossMessagesAndBlocks) {
  Bytes first = Q1ServerInfo();
  first.Append(Q1Print("Bob")).Append(Q1Print(" was nailed by ")).Append(Q1Print("Al"));
  Bytes second;
  second.Append(Q1Print("\n")).Append(Q1Print("one\ntwo\nthr")).Append(Q1Print("ee"));
  second.U8(26).Str("centre\nprint\n");
  Bytes third;
  third.Append(Q1Print("\n")).Append(Q1Print("open at the end"));
  const Recorder r = Read(Q1Demo({first, second, third}), "x.dem");
  EXPECT_EQ(r.Lines(),
            (std::vector<Text>{"Bob was nailed by Al", "one", "two", "three", "open at the end"}));
  const auto centre =
      std::find_if(r.prints.begin(), r.prints.end(), [](const PrintLine& p) { return p.centre; });
  ASSERT_NE(centre, r.prints.end());
  EXPECT_EQ(centre->text, "centre\nprint");
}

// A text that never ends its line cannot make the reader hold it all.
TEST(PrintJoining, AnEndlessLineGoesOutInPiecesOfBoundedSize) {
  Bytes first = Q1ServerInfo();
  std::vector<Bytes> blocks = {first};
  Text sent;
  for (int i = 0; i < 100; ++i) {
    const std::string piece(2000, static_cast<char>('a' + i % 26));
    blocks.push_back(Q1Print(piece));
    sent += piece;
  }
  const Recorder r = Read(Q1Demo(blocks), "x.dem");
  ASSERT_GT(r.prints.size(), 1u);
  Text joined;
  for (const PrintLine& p : r.prints) {
    EXPECT_LE(p.text.size(), 64u * 1024u + 2000u);
    joined += p.text;
  }
  EXPECT_EQ(joined, sent);
}

TEST(PrintJoining, AnOpenLineEndsAtTheNextLevel) {
  Bytes first = Q1ServerInfo();
  first.Append(Q1Print("half a line"));
  const Recorder r = Read(Q1Demo({first, Q1ServerInfo("e1m2"), Q1Print("next\n")}), "x.dem");
  EXPECT_EQ(r.Lines(), (std::vector<Text>{"half a line", "next"}));
  ASSERT_EQ(r.levels.size(), 2u);
}

struct MarkCase {
  const char* name;
  std::vector<unsigned char> demo;
  const char* fileName;
  const char* text;
  PrintLevel level;
  bool chat;
  bool highlighted;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

std::vector<unsigned char> QwWithPrint(int level, const std::string& text) {
  Bytes p;
  p.I32(1).I32(0);
  p.U8(11).I32(28).I32(3).Str("qw").U8(0).Str("Introduction");
  for (int i = 0; i < 10; ++i) p.F32(1.0f);
  p.U8(8).U8(level).Str(text);
  Bytes demo;
  demo.F32(2.0f).U8(1).I32(static_cast<std::int64_t>(p.Size())).Append(p);
  return demo.data;
}

std::vector<unsigned char> Q2WithPrint(int level, const std::string& text) {
  Bytes m;
  m.U8(12).I32(34).I32(1).U8(0).Str("baseq2").I16(0).Str("The Edge");
  m.U8(10).U8(level).Str(text);
  Bytes demo;
  demo.I32(static_cast<std::int64_t>(m.Size())).Append(m).I32(-1);
  return demo.data;
}

std::vector<MarkCase> MarkCases() {
  return {
      {"Quake 1 chat byte", Q1Demo({Q1ServerInfo(), Q1Print("\1Bob: was nailed by\n")}), "x.dem",
       "Bob: was nailed by", PrintLevel::Low, true, false},
      {"Quake 1 highlight byte", Q1Demo({Q1ServerInfo(), Q1Print("\2Match begins\n")}), "x.dem",
       "Match begins", PrintLevel::Low, false, true},
      {"Quake 1 chat mark on a later piece",
       Q1Demo({Q1ServerInfo(), Q1Print("Al"), Q1Print("\1 x\n")}), "x.dem", "Al x", PrintLevel::Low,
       true, false},
      {"Quake 1 plain line", Q1Demo({Q1ServerInfo(), Q1Print("Al died\n")}), "x.dem", "Al died",
       PrintLevel::Low, false, false},
      {"QuakeWorld chat level", QwWithPrint(3, "Biff: hi\n"), "x.qwd", "Biff: hi", PrintLevel::Chat,
       true, false},
      {"QuakeWorld obituary level", QwWithPrint(1, "Biff rides Al's rocket\n"), "x.qwd",
       "Biff rides Al's rocket", PrintLevel::Medium, false, false},
      {"Quake 2 chat level", Q2WithPrint(3, "claire: gg\n"), "x.dm2", "claire: gg",
       PrintLevel::Chat, true, false},
      {"Quake 2 high level", Q2WithPrint(2, "claire wins\n"), "x.dm2", "claire wins",
       PrintLevel::High, false, false},
  };
}

class PrintMarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(PrintMarkTest, LineCarriesItsLevelAndMarks) {
  const MarkCase& c = GetParam();
  const Recorder r = Read(c.demo, c.fileName);
  ASSERT_EQ(r.prints.size(), 1u);
  EXPECT_EQ(r.prints[0].text, c.text);
  EXPECT_EQ(r.prints[0].level, c.level);
  EXPECT_EQ(r.prints[0].chat, c.chat);
  EXPECT_EQ(r.prints[0].highlighted, c.highlighted);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintMarkTest, ::testing::ValuesIn(MarkCases()),
                         [](const ::testing::TestParamInfo<MarkCase>& info) {
                           return kelbo::testing::TestName(info.param.name);
                         });

// What a slot went through, one entry per event: change, name, pants colour, team, skin.
std::vector<std::tuple<SlotChange, Text, int, Text, Text>> History(const Recorder& r, int slot) {
  std::vector<std::tuple<SlotChange, Text, int, Text, Text>> out;
  for (const PlayerSlot& s : r.slots) {
    if (s.slot == slot) out.emplace_back(s.change, s.name, s.pants, s.team, s.skin);
  }
  return out;
}

TEST(PlayerSlots, Quake1NamesAndColoursJoinRenameRecolourAndLeave) {
  Bytes b = Q1ServerInfo();
  b.U8(17).U8(2).U8(0x4D);           // colours before the name: kept for the join
  b.U8(13).U8(2).Str("ranger");      // joins
  b.U8(13).U8(2).Str("ranger");      // the same name again: nothing
  b.U8(17).U8(2).U8(0x4C);           // pants 12
  b.U8(13).U8(2).Str("Ranger Two");  // renamed
  b.U8(13).U8(2).Str("");            // left
  b.U8(13).U8(2).Str("newcomer");    // someone new takes the slot
  b.U8(13).U8(5).Str("");            // an empty slot stays empty: nothing
  const Recorder r = Read(Q1Demo({b}), "x.dem");
  using C = SlotChange;
  EXPECT_EQ(History(r, 2), (std::vector<std::tuple<SlotChange, Text, int, Text, Text>>{
                               {C::Joined, "ranger", 13, "", ""},
                               {C::Recoloured, "ranger", 12, "", ""},
                               {C::Renamed, "Ranger Two", 12, "", ""},
                               {C::Left, "Ranger Two", 12, "", ""},
                               {C::Joined, "newcomer", 12, "", ""}}));
  EXPECT_TRUE(History(r, 5).empty());
}

TEST(PlayerSlots, QuakeWorldUserInfoAndSetInfo) {
  Bytes p;
  p.I32(1).I32(0);
  p.U8(11).I32(28).I32(3).Str("qw").U8(0x81).Str("Introduction");
  for (int i = 0; i < 10; ++i) p.F32(1.0f);
  p.U8(40).U8(4).I32(7).Str("\\name\\Biff\\team\\red\\topcolor\\4\\bottomcolor\\4\\skin\\base");
  p.U8(51).U8(4).Str("team").Str("blue");       // updated
  p.U8(51).U8(4).Str("name").Str("Biff Two");   // renamed
  p.U8(51).U8(4).Str("bottomcolor").Str("13");  // recoloured
  p.U8(51).U8(4).Str("rate").Str("25000");      // nothing of ours
  p.U8(40).U8(4).I32(7).Str("");                // left
  Bytes demo;
  demo.F32(2.0f).U8(1).I32(static_cast<std::int64_t>(p.Size())).Append(p);
  const Recorder r = Read(demo.data, "x.qwd");
  using C = SlotChange;
  EXPECT_EQ(History(r, 4), (std::vector<std::tuple<SlotChange, Text, int, Text, Text>>{
                               {C::Joined, "Biff", 4, "red", "base"},
                               {C::Updated, "Biff", 4, "blue", "base"},
                               {C::Renamed, "Biff Two", 4, "blue", "base"},
                               {C::Recoloured, "Biff Two", 13, "blue", "base"},
                               {C::Left, "Biff Two", 13, "blue", "base"}}));
  ASSERT_EQ(r.levels.size(), 1u);
  EXPECT_EQ(r.levels[0].recorderSlot, 1);
  EXPECT_TRUE(r.levels[0].recorderIsSpectator);
}

TEST(PlayerSlots, Quake2ConfigStringsJoinRenameAndLeave) {
  Bytes m;
  m.U8(12).I32(34).I32(1).U8(0).Str("baseq2").I16(-1).Str("The Edge");
  m.U8(13).I16(1312 + 3).Str("claire\\female/athena");
  m.U8(13).I16(1312 + 3).Str("claire\\female/venus");
  m.U8(13).I16(1312 + 3).Str("clara\\female/venus");
  m.U8(13).I16(1312 + 3).Str("");
  m.U8(13).I16(1568).Str("not a player");
  Bytes demo;
  demo.I32(static_cast<std::int64_t>(m.Size())).Append(m).I32(-1);
  const Recorder r = Read(demo.data, "x.dm2");
  using C = SlotChange;
  EXPECT_EQ(History(r, 3), (std::vector<std::tuple<SlotChange, Text, int, Text, Text>>{
                               {C::Joined, "claire", -1, "", "female/athena"},
                               {C::Updated, "claire", -1, "", "female/venus"},
                               {C::Renamed, "clara", -1, "", "female/venus"},
                               {C::Left, "clara", -1, "", "female/venus"}}));
  EXPECT_EQ(r.slots.size(), 4u);
  EXPECT_FALSE(r.levels[0].recorderSlot.has_value());
}

struct LayoutCase {
  const char* name;
  const char* layout;
  std::vector<std::pair<int, int>> scores;
};

TEST(LayoutScores, ReadTheClientAndCtfEntriesOnly) {
  const LayoutCase cases[] = {
      {"two clients",
       "xv 32 yv 8 picn tag1 client 0 32 7 4 0 0 client 0 64 0 -3 111 1",
       {{7, 4}, {0, -3}}},
      {"capture the flag", "ctf 0 24 5 12 50 ctf 160 24 6 9 40", {{5, 12}, {6, 9}}},
      {"a quoted text is one token", "string \"client 1 2 3 4 5 6\" client 1 2 9 8 0 0", {{9, 8}}},
      {"no entries", "xv 0 yv 0 picn help string2 \"Welcome\"", {}},
      {"a slot out of range",
       "client 0 0 256 5 0 0 client 0 0 -1 5 0 0 client 0 0 3 5 0 0",
       {{3, 5}}},
      {"not numbers", "client a b c d e f client 0 0 2 x 0 0", {}},
      {"cut short", "client 0 32 7", {}},
      {"empty", "", {}},
  };
  for (const LayoutCase& c : cases) EXPECT_EQ(demo::LayoutScores(c.layout), c.scores) << c.name;
}

// A Quake 2 frame with the recording player's state: movement type (or none) and frag stat
// (or none).
Bytes Q2Frame(int frame, int delta, std::optional<int> movement, std::optional<int> frags) {
  Bytes f;
  f.U8(20).I32(frame).I32(delta).U8(0).U8(0);
  f.U8(17).I16(movement ? 1 : 0);
  if (movement) f.U8(*movement);
  f.I32(frags ? 1 << 14 : 0);
  if (frags) f.I16(*frags);
  f.U8(18).U8(0).U8(0);
  return f;
}

TEST(Quake2RecorderState, FragStatAndFreezeAsTheFramesCarryThem) {
  Bytes m;
  m.U8(12).I32(34).I32(1).U8(0).Str("baseq2").I16(5).Str("The Edge");
  Bytes demo;
  demo.I32(static_cast<std::int64_t>(m.Size())).Append(m);
  const std::vector<Bytes> frames = {
      Q2Frame(100, -1, 0, std::nullopt),              // absent from the first full frame: 0
      Q2Frame(101, 100, std::nullopt, 3),             // 3
      Q2Frame(102, 101, std::nullopt, std::nullopt),  // a delta keeps 3 and the movement
      Q2Frame(103, 102, 4, std::nullopt),             // frozen: the intermission
      Q2Frame(104, 103, std::nullopt, std::nullopt),  // still frozen: nothing new
      Q2Frame(105, -1, std::nullopt, std::nullopt),   // a full frame without them: 0, moving
      Q2Frame(106, 105, 4, std::nullopt),             // frozen again
  };
  for (const Bytes& f : frames) demo.I32(static_cast<std::int64_t>(f.Size())).Append(f);
  demo.I32(-1);
  const Recorder r = Read(demo.data, "x.dm2");
  std::vector<std::pair<int, int>> frags;
  for (const FragUpdate& f : r.frags) {
    EXPECT_TRUE(f.fromRecorderStat);
    frags.emplace_back(f.slot, f.frags);
  }
  EXPECT_EQ(frags, (std::vector<std::pair<int, int>>{{5, 0}, {5, 3}, {5, 0}}));
  EXPECT_EQ(r.intermissions, 2);
  EXPECT_DOUBLE_EQ(r.times.front(), 10.0);
  EXPECT_DOUBLE_EQ(r.times.back(), 10.6);
}

TEST(Quake2RecorderState, AFrameNumberNearTheLimitsDoesNotOverflow) {
  Bytes m;
  m.U8(12).I32(34).I32(1).U8(0).Str("baseq2").I16(0).Str("The Edge");
  Bytes demo;
  demo.I32(static_cast<std::int64_t>(m.Size())).Append(m);
  for (const Bytes& f : {Q2Frame(-2147483647 - 1, -1, 0, 0), Q2Frame(2147483647, -1, 0, 0)}) {
    demo.I32(static_cast<std::int64_t>(f.Size())).Append(f);
  }
  demo.I32(-1);
  const DemoInfo info = ReadDemo(demo.data, "x.dm2");
  ASSERT_TRUE(info.durationSeconds.has_value());
  EXPECT_DOUBLE_EQ(*info.durationSeconds, 4294967295.0 * 0.1);
}

TEST(Clock, TimesThatAreNoNumbersNeverCome) {
  Bytes b = Q1ServerInfo();
  b.U8(7).F32(2.0f).U8(7).F32(std::numeric_limits<float>::quiet_NaN());
  b.U8(7).F32(std::numeric_limits<float>::infinity()).U8(7).F32(5.0f);
  const Recorder r = Read(Q1Demo({b}), "x.dem");
  EXPECT_EQ(r.times, (std::vector<double>{2.0, 5.0}));
  EXPECT_DOUBLE_EQ(*ReadDemo(Q1Demo({b}), "x.dem").durationSeconds, 3.0);
}

// Every level runs its own clock; the demo's duration is the sum of the levels' spans.
TEST(Durations, AMapChangeRestartsTheClock) {
  Bytes first = Q1ServerInfo("e1m1");
  first.U8(7).F32(1.5f).U8(7).F32(301.5f);
  Bytes second = Q1ServerInfo("e1m2");
  second.U8(7).F32(0.0f).U8(7).F32(2.0f).U8(7).F32(62.0f);
  const std::vector<unsigned char> bytes = Q1Demo({first, second});
  const Recorder r = Read(bytes, "x.dem");
  ASSERT_EQ(r.levels.size(), 2u);
  EXPECT_EQ(r.levels[1].map, "e1m2");
  EXPECT_DOUBLE_EQ(*ReadDemo(bytes, "x.dem").durationSeconds, 300.0 + 60.0);
}

// Two real demos' blocks one after the other: a demo with a map change, as a server that
// changes level records it.
TEST(Durations, ChainedRealDemosAddTheirSpans) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  const std::vector<unsigned char> a = Slurp(kDemoDir / "nq15-dm-12players-dm6.dem");
  const std::vector<unsigned char> b = Slurp(kDemoDir / "nq15-sp-e1m3.dem");
  std::vector<unsigned char> chained = a;
  const auto afterCdLine = std::find(b.begin(), b.end(), '\n') + 1;
  chained.insert(chained.end(), afterCdLine, b.end());
  const DemoInfo one = ReadDemo(a, "a.dem");
  const DemoInfo two = ReadDemo(b, "b.dem");
  const DemoInfo both = ReadDemo(chained, "c.dem");
  EXPECT_NEAR(*both.durationSeconds, *one.durationSeconds + *two.durationSeconds, 1e-6);
  EXPECT_EQ(both.blocks, one.blocks + two.blocks);
  EXPECT_EQ(both.mapName, "dm6");
  const Recorder r = Read(chained, "c.dem");
  ASSERT_EQ(r.levels.size(), 2u);
  EXPECT_EQ(r.levels[1].map, "e1m3");
}

// ---------------------------------------------------------------------------------------
// Runs of entity updates: the reader measures those of several blocks at once.

// One entity update of three shapes, with `coord` bytes a coordinate: origin x alone; two
// flag bytes, a long entity number, origin x and y and the model; frame and an angle.
void AppendUpdate(Bytes& m, unsigned shape, int coord) {
  const auto coords = [&m, coord](int n) {
    for (int i = 0; i < n; ++i) coord == 4 ? m.I32(i) : m.I16(i);
  };
  switch (shape % 3) {
    case 0:
      m.U8(0x80 | 0x02).U8(5);
      coords(1);
      return;
    case 1:
      m.U8(0x80 | 0x01 | 0x02 | 0x04).U8(0x04 | 0x40).I16(300);
      coords(2);
      m.U8(7);
      return;
    default:
      m.U8(0x80 | 0x40 | 0x10).U8(9).U8(3).U8(64);
      return;
  }
}

// Blocks of every shape: a run first or after the time and a name, of 0 to 8 updates, then
// a line naming the block or nothing more, sometimes a second run; half-way a level inside a
// block changes how long a coordinate is, which the runs of the blocks after it must follow.
TEST(EntityRuns, EachEndsWhereTheNextMessageBegins) {
  const auto level = [](int protocol) {
    Bytes b;
    b.U8(11).I32(protocol);
    if (protocol == 999) b.I32(1 << 4);  // coordinates as floats: four bytes
    return b.U8(8).U8(1).Str("runs").Str("maps/dm6.bsp").Str("").Str("");
  };
  std::uint32_t seed = 2026;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  std::vector<Bytes> blocks = {level(999)};
  std::vector<Text> expected;
  int coord = 4;
  for (int block = 0; block < 300; ++block) {
    Bytes m;
    if (block % 3 != 0) m.U8(7).F32(static_cast<float>(block));
    if (block % 7 == 5) m.U8(13).U8(0).Str("p" + std::to_string(block));
    for (unsigned u = next() % 9; u > 0; --u) AppendUpdate(m, next(), coord);
    if (block % 5 != 4) {
      const Text line = "block " + std::to_string(block);
      m.Append(Q1Print(line + "\n"));
      expected.push_back(line);
      if (block % 4 == 1) AppendUpdate(m, next(), coord);
    }
    if (block == 150) {
      m.Append(level(15));
      coord = 2;
    }
    blocks.push_back(m);
  }
  blocks.push_back(Bytes().U8(2));
  const Recorder r = Read(Q1Demo(blocks), "x.dem");
  EXPECT_EQ(r.Lines(), expected);
  ASSERT_EQ(r.levels.size(), 2u);
  EXPECT_EQ(r.levels[1].protocol, 15);
  ASSERT_TRUE(r.end.has_value());
  EXPECT_EQ(r.end->blocks, 302);
  EXPECT_FALSE(r.end->cutOff);
}

// Many distinct names, each once in the summary, in the order they first appear.
TEST(Summary, KeepsEveryDistinctNameOnceInOrder) {
  constexpr int kNames = 20000;
  Bytes b = Q1ServerInfo();
  for (int i = 0; i < kNames; ++i) {
    b.U8(13).U8(i % 8).Str("player" + std::to_string(i));
    if (i % 3 == 0) b.U8(13).U8(7).Str("player0");  // a name seen before
  }
  const DemoInfo info = ReadDemo(Q1Demo({b}), "x.dem");
  ASSERT_EQ(info.playerNames.size(), static_cast<std::size_t>(kNames));
  for (int i = 0; i < kNames; i += 997)
    EXPECT_EQ(info.playerNames[i], "player" + std::to_string(i));
}

// Counts what the reader takes from its source.
class CountingSource final : public demo::ByteSource {
 public:
  explicit CountingSource(const std::vector<unsigned char>& bytes) : inner_(bytes) {}
  std::size_t Read(unsigned char* into, std::size_t most) override {
    const std::size_t n = inner_.Read(into, most);
    taken += n;
    ++reads;
    largestAsk = std::max(largestAsk, most);
    return n;
  }
  std::size_t taken = 0;
  int reads = 0;
  std::size_t largestAsk = 0;

 private:
  demo::MemorySource inner_;
};

// The format is told from the framing, whatever the extension says, and every byte is taken
// from the source once, in pieces far smaller than the demo.
TEST(Detection, EveryRealDemoReadsOnceUnderEveryExtension) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  const std::pair<const char*, DemoFormat> demos[] = {
      {"nq15-dm-12players-dm6.dem", DemoFormat::Quake1},
      {"nq999-sp.dem", DemoFormat::Quake1},
      {"qw28-dm-2players-start.qwd", DemoFormat::QuakeWorld},
      {"qw28-trick-spectator-e1m2.qwd", DemoFormat::QuakeWorld},
      {"q2-34-dm-3bots.dm2", DemoFormat::Quake2},
      {"q2-34-chat-q2dm1.dm2", DemoFormat::Quake2},
      {"qw28-mvd-duel-aerowalk.mvd", DemoFormat::QuakeWorld}};
  for (const auto& [file, format] : demos) {
    const std::vector<unsigned char> bytes = Slurp(kDemoDir / file);
    for (const char* name : {"x.dem", "x.qwd", "x.dm2", "x.mvd", "x"}) {
      CountingSource source(bytes);
      Recorder r;
      EXPECT_EQ(demo::ReadDemoEvents(source, name, r), format) << file << " as " << name;
      EXPECT_EQ(source.taken, bytes.size()) << file << " as " << name;
      ASSERT_TRUE(r.end.has_value());
      EXPECT_FALSE(r.end->cutOff) << file << " as " << name;
      EXPECT_LT(source.largestAsk, 1024u * 1024u);
    }
  }
  // Refused by number, whatever the name.
  for (const char* name : {"x.dem", "x.qwd", "x.dm2", "x.mvd"}) {
    EXPECT_THROW(ReadDemo(Slurp(kDemoDir / "q2-56-variant.dm2"), name), UnsupportedProtocol)
        << name;
  }
}

// A sink can be one of several that share one pass over the file.
TEST(FanOut, EverySinkSeesEveryEvent) {
  Recorder a;
  Recorder b;
  demo::FanOutSink both({&a, &b});
  const std::vector<unsigned char> bytes = testing::Quake1Demo();
  demo::MemorySource source(bytes);
  EXPECT_EQ(demo::ReadDemoEvents(source, "x.dem", both), DemoFormat::Quake1);
  EXPECT_EQ(a.Lines(), (std::vector<Text>{"hello"}));
  EXPECT_EQ(a.Lines(), b.Lines());
  EXPECT_EQ(a.times, b.times);
  ASSERT_TRUE(a.end && b.end);
  EXPECT_EQ(a.end->blocks, 3);
}

// Writes every event as a line, in the order they come; fails once at a set line.
class Tape final : public demo::EventSink {
 public:
  void OnLevelStart(const LevelStart& e) override {
    Add("level " + e.map + " " + e.title + " " + std::to_string(e.protocol));
  }
  void OnLevelInfo(const LevelInfo& e) override {
    Add("info " + e.map.value_or("-") + " " + std::to_string(e.maxClients.value_or(-1)));
  }
  void OnTime(double seconds) override { Add("time " + std::to_string(seconds)); }
  void OnPlayerSlot(const PlayerSlot& e) override {
    Add("slot " + std::to_string(e.slot) + " " + std::to_string(static_cast<int>(e.change)) + " " +
        e.name + " " + std::to_string(e.pants) + " " + e.team + " " + e.skin);
  }
  void OnPrint(const PrintLine& e) override {
    Add("print " + std::to_string(static_cast<int>(e.level)) + (e.chat ? " chat " : " ") +
        (e.centre ? "centre " : "") + e.text);
  }
  void OnFrags(const FragUpdate& e) override {
    Add("frags " + std::to_string(e.slot) + " " + std::to_string(e.frags));
  }
  void OnScoreboard(const demo::Scoreboard& e) override {
    Text line = "board";
    for (const auto& [slot, score] : e.entries) {
      line += " " + std::to_string(slot) + ":" + std::to_string(score);
    }
    Add(line);
  }
  void OnIntermission() override { Add("intermission"); }
  void OnMatchMark(const demo::MatchMark& e) override {
    Add("mark " + std::to_string(static_cast<int>(e.kind)) + " " + e.text);
  }
  void OnOwnUpdate(const demo::OwnUpdate& e) override {
    Add("own " + std::to_string(e.slot) + " " + std::to_string(static_cast<int>(e.kind)) + " " +
        std::to_string(e.stat) + " " + std::to_string(e.value) + " " + std::to_string(e.armour) +
        " " + std::to_string(e.blood));
  }
  void OnEnd(const demo::DemoEnd& e) override {
    Add("end " + std::to_string(e.blocks) + (e.cutOff ? " cut off" : ""));
  }

  std::vector<Text> lines;
  std::size_t failAt = std::numeric_limits<std::size_t>::max();

 private:
  // Fails once: whatever comes after the failure would show.
  void Add(Text line) {
    if (lines.size() == failAt && !failed_) {
      failed_ = true;
      throw std::runtime_error("the sink is full");
    }
    lines.push_back(std::move(line));
  }
  bool failed_ = false;
};

std::vector<Text> TapeOf(const std::vector<unsigned char>& bytes, const Text& name, bool piped) {
  Tape tape;
  demo::MemorySource source(bytes);
  if (piped) {
    demo::PipedSink pipe(tape);
    demo::ReadDemoEvents(source, name, pipe);
    pipe.Drain();
  } else {
    demo::ReadDemoEvents(source, name, tape);
  }
  return tape.lines;
}

// A sink on a thread of its own gets what it would get on the reader's, in the same order,
// across the many batches a real demo's events fill.
TEST(PipedSink, EveryRealDemoSendsTheSameEventsInTheSameOrder) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  // Each Quake 1 demo's blocks chained after the others' too: a demo of several levels.
  std::vector<unsigned char> chained;
  std::vector<std::pair<Text, std::vector<unsigned char>>> demos;
  for (const RealEvents& d : RealDemos()) {
    std::vector<unsigned char> bytes = Slurp(kDemoDir / d.file);
    if (Text(d.file).ends_with(".dem")) {
      const auto from =
          chained.empty() ? bytes.begin() : std::find(bytes.begin(), bytes.end(), '\n') + 1;
      chained.insert(chained.end(), from, bytes.end());
    }
    demos.emplace_back(d.file, std::move(bytes));
  }
  demos.emplace_back("chained.dem", chained);
  for (const auto& [name, bytes] : demos) {
    SCOPED_TRACE(name);
    const std::vector<Text> direct = TapeOf(bytes, name, false);
    EXPECT_EQ(TapeOf(bytes, name, true), direct);
    // The chained demo's events fill several batches.
    if (name == "chained.dem") {
      EXPECT_GT(direct.size(), 2 * 4096u);
    }
  }
}

// A sink that fails stops the pipe: the failure reaches the reader's side, and the sink gets
// nothing after the event it failed on.
TEST(PipedSink, ASinkThatFailsStopsTheReadWithItsError) {
  Tape tape;
  tape.failAt = 5000;
  bool failed = false;
  try {
    demo::PipedSink pipe(tape);
    for (int i = 0; i < 100000; ++i) pipe.OnTime(i);
    pipe.Drain();
  } catch (const std::runtime_error& e) {
    failed = true;
    EXPECT_STREQ(e.what(), "the sink is full");
  }
  EXPECT_TRUE(failed);
  ASSERT_EQ(tape.lines.size(), 5000u);
  EXPECT_EQ(tape.lines.back(), "time " + std::to_string(4999.0));
}

// A read that fails leaves the pipe without a drain: it stops without waiting for the rest,
// and what the sink got is the start of what was sent, in order.
TEST(PipedSink, APipeLeftUndrainedStopsAndKeepsTheOrder) {
  Tape tape;
  {
    demo::PipedSink pipe(tape);
    for (int i = 0; i < 50000; ++i) pipe.OnTime(i);
  }
  ASSERT_LE(tape.lines.size(), 50000u);
  for (std::size_t i = 0; i < tape.lines.size(); ++i) {
    ASSERT_EQ(tape.lines[i], "time " + std::to_string(static_cast<double>(i)));
  }
}

// ---------------------------------------------------------------------------------------
// Every truncation of a real demo of each format.

// Where each whole block (QuakeWorld: frame) ends, walked here from the format's framing.
std::vector<std::size_t> BlockEnds(const std::vector<unsigned char>& d, DemoFormat format,
                                   bool serverRecording) {
  const auto at32 = [&d](std::size_t at) {
    return static_cast<std::int32_t>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) |
                                     (static_cast<std::uint32_t>(d[at + 3]) << 24));
  };
  std::vector<std::size_t> ends;
  std::size_t at = 0;
  if (serverRecording) {
    while (at < d.size()) {
      const int type = d[at + 1] & 7;
      const std::size_t mask = type == 3 ? 4 : 0;
      at += 2 + (type == 2 ? 8 : mask + 4 + static_cast<std::size_t>(at32(at + 2 + mask)));
      ends.push_back(at);
    }
    return ends;
  }
  if (format == DemoFormat::Quake1)
    at = static_cast<std::size_t>(std::find(d.begin(), d.end(), '\n') - d.begin()) + 1;
  while (at < d.size()) {
    if (format == DemoFormat::Quake1) {
      at += 16 + static_cast<std::size_t>(at32(at));
    } else if (format == DemoFormat::Quake2) {
      const std::int32_t n = at32(at);
      if (n == -1) break;
      at += 4 + static_cast<std::size_t>(n);
    } else {
      const int type = d[at + 4];
      at += 5 + (type == 0 ? 36 : type == 2 ? 8 : 4 + static_cast<std::size_t>(at32(at + 5)));
    }
    ends.push_back(at);
  }
  return ends;
}

struct TruncationCase {
  const char* file;
  DemoFormat format;
};

void PrintTo(const TruncationCase& c, std::ostream* os) { *os << c.file; }

class TruncationTest : public ::testing::TestWithParam<TruncationCase> {};

TEST_P(TruncationTest, EveryCutReadsUpToItOrIsRefused) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  const TruncationCase& c = GetParam();
  const std::vector<unsigned char> bytes = Slurp(kDemoDir / c.file);
  const std::vector<std::size_t> ends = BlockEnds(bytes, c.format, Text(c.file).ends_with(".mvd"));
  ASSERT_FALSE(ends.empty());
  const Recorder whole = Read(bytes, c.file);
  const std::vector<Text> wholeLines = whole.Lines();

  // Around the first blocks' ends and a spread of later ones, a few bytes either side, and a
  // stride through the file.
  std::vector<std::size_t> cuts;
  const std::size_t every = std::max<std::size_t>(1, ends.size() / 30);
  for (std::size_t i = 0; i < ends.size(); i += i < 12 ? 1 : every) {
    for (int shift : {-5, -1, 0, 1, 2, 3, 7}) {
      const auto cut = static_cast<std::ptrdiff_t>(ends[i]) + shift;
      if (cut >= 0 && static_cast<std::size_t>(cut) < bytes.size()) cuts.push_back(cut);
    }
  }
  for (std::size_t cut = 0; cut < bytes.size(); cut += bytes.size() / 37 + 1) cuts.push_back(cut);

  int read = 0;
  for (const std::size_t cut : cuts) {
    SCOPED_TRACE(::testing::Message() << "cut at " << cut << " of " << bytes.size());
    const std::size_t wholeBlocks =
        static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin());
    const bool atBoundary = std::binary_search(ends.begin(), ends.end(), cut);
    Recorder r;
    demo::MemorySource source(bytes.data(), cut);
    try {
      demo::ReadDemoEvents(source, c.file, r);
    } catch (const DemoError&) {
      continue;
    } catch (const UnsupportedProtocol&) {
      continue;
    }
    ++read;
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(r.eventsAfterEnd, 0);
    EXPECT_EQ(r.end->size, cut);
    EXPECT_EQ(static_cast<std::size_t>(r.end->blocks), wholeBlocks);
    // Between two blocks too: the closing message is missing.
    EXPECT_TRUE(r.end->cutOff);
    EXPECT_EQ(r.end->cutOffReason.find("closes a finished recording") != Text::npos ||
                  r.end->cutOffReason.find("end marker") != Text::npos,
              atBoundary)
        << r.end->cutOffReason;
    // The lines read are the whole demo's first ones; the last may be the start of one.
    const std::vector<Text> lines = r.Lines();
    ASSERT_LE(lines.size(), wholeLines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i + 1 < lines.size()) {
        EXPECT_EQ(lines[i], wholeLines[i]);
      } else {
        EXPECT_TRUE(wholeLines[i].starts_with(lines[i])) << lines[i];
      }
    }
  }
  // Cuts after the first few blocks read.
  EXPECT_GT(read, static_cast<int>(cuts.size()) / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Files, TruncationTest,
    ::testing::Values(TruncationCase{"nq15-dm-12players-dm6.dem", DemoFormat::Quake1},
                      TruncationCase{"nq999-sp.dem", DemoFormat::Quake1},
                      TruncationCase{"qw28-dm-2players-start.qwd", DemoFormat::QuakeWorld},
                      TruncationCase{"qw28-mvd-duel-aerowalk.mvd", DemoFormat::QuakeWorld},
                      TruncationCase{"q2-34-duel-q2rdm2.dm2", DemoFormat::Quake2}),
    [](const ::testing::TestParamInfo<TruncationCase>& info) {
      return kelbo::testing::TestName(info.param.file);
    });

}  // namespace
}  // namespace kelbo
