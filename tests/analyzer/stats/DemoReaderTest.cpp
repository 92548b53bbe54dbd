/*
 * Checks the demo reader from three sides: real recordings kept in a directory, small demos built
 * in memory, and the same kind of bytes cut short, altered or damaged. Real files go through
 * ReadDemoFile and built ones through ReadDemo, which takes the bytes and a file name; both give a
 * DemoInfo whose fields are compared. A demo that ends too early still reads, with cutOff and a
 * reason set, while a broken one throws DemoError and one of a foreign protocol throws
 * UnsupportedProtocol. Tables of cases feed the parameterized suites, and the expected byte counts
 * in them follow from the layout of the built demos.
 */
#include "DemoBuilder.h"
#include "analyzer/demo/DemoReader.h"
#include "analyzer/stats/Names.h"
#include "tests/support/TestName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace kelbo {
namespace {

using testing::Bytes;
namespace fs = std::filesystem;

// The build passes the directory in as a macro. Tests that depend on it skip when it is not there,
// so the suite also runs on a machine without the recordings.
const fs::path kDemoDir = KELBO_DEMO_DIR;

// What one recording must read as. The last field is a single name that has to appear among the
// players, so a row need not list everybody who took part.
struct RealDemo {
  const char* file;
  DemoFormat format;
  std::int32_t protocol;
  const char* map;
  const char* title;
  std::int64_t blocks;
  const char* somePlayer;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RealDemo. A failure then names the file instead of dumping the bytes of the struct.
void PrintTo(const RealDemo& d, std::ostream* os) { *os << d.file; }

class RealDemoTest : public ::testing::TestWithParam<RealDemo> {};

TEST_P(RealDemoTest, ReadsEveryMessage) {
  // The skip comes before any read, because a missing file would otherwise throw and count as a
  // failure.
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  const RealDemo& d = GetParam();
  const DemoInfo info = ReadDemoFile((kDemoDir / d.file).string());
  EXPECT_EQ(info.format, d.format);
  EXPECT_EQ(info.protocol, d.protocol);
  EXPECT_EQ(info.mapName, d.map);
  EXPECT_EQ(info.levelTitle, d.title);
  EXPECT_EQ(info.blocks, d.blocks);
  EXPECT_EQ(info.size, fs::file_size(kDemoDir / d.file));
  // Names keep their alternate-font bytes; compare them as they are shown.
  std::vector<Text> shown;
  // ReadableName turns the raw name into the form a person sees, so the table can hold plain text
  // even where the player used alternate-font letters.
  for (const Text& name : info.playerNames) shown.push_back(stats::ReadableName(name));
  EXPECT_NE(std::find(shown.begin(), shown.end(), d.somePlayer), shown.end())
      << ::testing::PrintToString(shown);
  // This must be an ASSERT: it leaves the test when there is no duration, and the next line
  // dereferences the optional.
  ASSERT_TRUE(info.durationSeconds.has_value());
  EXPECT_GT(*info.durationSeconds, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RealDemoTest,
    ::testing::Values(
        RealDemo{"nq15-sp-e1m3.dem", DemoFormat::Quake1, 15, "e1m3", "the Police", 4598, "player"},
        RealDemo{"nq999-sp.dem", DemoFormat::Quake1, 999, "e1m3", "the Police", 3293, "Romero?"},
        RealDemo{"nq15-dm-9players-dm6.dem", DemoFormat::Quake1, 15, "dm6", "The Dark Zone", 1989,
                 "-=mikeBot=-"},
        RealDemo{"nq15-dm-12players-dm6.dem", DemoFormat::Quake1, 15, "dm6", "The Dark Zone", 1862,
                 "Duke Nukem"},
        RealDemo{"q2-34-chat-q2dm1.dm2", DemoFormat::Quake2, 34, "q2dm1", "The Edge", 29, "claire"},
        RealDemo{"q2-34-duel-q2rdm2.dm2", DemoFormat::Quake2, 34, "q2rdm2",
                 "The Chastity Belt Duel  -  by JaLisK0", 3204, "claire"},
        RealDemo{"q2-34-dm-3bots.dm2", DemoFormat::Quake2, 34, "ctc1", "CtC - StonHenge", 1441,
                 "VoodooBot"},
        RealDemo{"qw28-dm-2players-start.qwd", DemoFormat::QuakeWorld, 28, "start", "Introduction",
                 1338, "Mongoose"},
        RealDemo{"qw28-trick-spectator-e1m2.qwd", DemoFormat::QuakeWorld, 28, "e1m2",
                 "Castle of the Damned", 753, "fnu_empezar"}),
    [](const ::testing::TestParamInfo<RealDemo>& info) {
      // GoogleTest takes only letters, digits and underscores in a parameter's name, and the file
      // names hold dashes and dots, so they can't be used as they are.
      return kelbo::testing::TestName(info.param.file);
    });

TEST(RealDemoDetails, QuakeWorldDurationIsTheFrameTimeSpan) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  const DemoInfo info = ReadDemoFile((kDemoDir / "qw28-dm-2players-start.qwd").string());
  // The tolerance of a tenth of a second accepts 85.4 to 85.6.
  EXPECT_NEAR(*info.durationSeconds, 85.5, 0.1);
  EXPECT_EQ(info.gameFolder, "qw");
}

// The league duel's server recording: two players and six spectators in its user infos.
TEST(RealDemoDetails, AServerRecordingListsItsPlayersAndNoSpectator) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  const DemoInfo info = ReadDemoFile((kDemoDir / "qw28-mvd-duel-aerowalk.mvd").string());
  EXPECT_EQ(info.recording, Recording::Server);
  // The whole list is compared, order included, so a spectator slipping in or the two players
  // swapping places fails the test.
  EXPECT_EQ(info.playerNames, (std::vector<Text>{"reppie", "locust"}));
}

TEST(RealDemoRefusals, Quake2ProtocolVariantIsRefusedByNumber) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  // A try block instead of EXPECT_THROW, because the message is checked too. An exception of
  // another type leaves the test body and GoogleTest reports it as a failure.
  try {
    ReadDemoFile((kDemoDir / "q2-56-variant.dm2").string());
    FAIL() << "read a protocol 56 demo";
  } catch (const UnsupportedProtocol& e) {
    // Only this part of the message is fixed; text before or after it may change freely.
    EXPECT_NE(std::string(e.what()).find("protocol 56 is not a protocol this analyzer reads"),
              std::string::npos)
        << e.what();
  }
}

TEST(RealDemoCutOff, TruncatedLastBlockReadsUpToIt) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  const DemoInfo info = ReadDemoFile((kDemoDir / "nq15-dm-truncated-last-block.dem").string());
  EXPECT_TRUE(info.cutOff);
  // The announced length is compared with what the file still holds: 295 bytes promised, 140 left.
  // The reader reports this and keeps what it has read instead of throwing.
  EXPECT_EQ(info.cutOffReason, "the last block announces 295 bytes but only 140 remain");
  EXPECT_EQ(info.mapName, "dm6");
  EXPECT_EQ(info.blocks, 2819);  // every block but the cut one
  // The size is that of the whole file, so the bytes of the cut block count here although the
  // block itself is not counted above.
  EXPECT_EQ(info.size, fs::file_size(kDemoDir / "nq15-dm-truncated-last-block.dem"));
}

// Small demos written here: the one good one of each format reads, and the faults are refused.
TEST(SyntheticDemo, Quake1ReadsMapTitlePlayerAndDuration) {
  const DemoInfo info = ReadDemo(testing::Quake1Demo(), "x.dem");
  EXPECT_EQ(info.format, DemoFormat::Quake1);
  EXPECT_EQ(info.protocol, 15);
  EXPECT_EQ(info.mapName, "e1m1");
  EXPECT_EQ(info.levelTitle, "the Slipgate Complex");
  EXPECT_TRUE(info.deathmatch);
  EXPECT_EQ(info.playerNames, std::vector<Text>{"ranger"});
  EXPECT_EQ(info.blocks, 3);
  EXPECT_DOUBLE_EQ(*info.durationSeconds, 10.0);
}

TEST(SyntheticDemo, Quake1KeepsHighBitNamesRaw) {
  // The first two bytes are "A" and "b" with the high bit set (0x41 | 0x80 is 0xC1, 0x62 | 0x80 is
  // 0xE2). The reader must hand them on untouched, as it must the angle brackets; making a name
  // readable is a later step.
  const DemoInfo info = ReadDemo(testing::Quake1Demo(15, "\xC1\xE2<c>"), "x.dem");
  EXPECT_EQ(info.playerNames, std::vector<Text>{"\xC1\xE2<c>"});
}

TEST(SyntheticDemo, Quake2ReadsMapTitlePlayerAndDuration) {
  const DemoInfo info = ReadDemo(testing::Quake2Demo(), "x.dm2");
  EXPECT_EQ(info.format, DemoFormat::Quake2);
  EXPECT_EQ(info.protocol, 34);
  EXPECT_EQ(info.mapName, "q2dm1");
  EXPECT_EQ(info.levelTitle, "The Edge");
  EXPECT_EQ(info.gameFolder, "baseq2");
  EXPECT_EQ(info.playerNames, std::vector<Text>{"claire"});
  EXPECT_NEAR(*info.durationSeconds, 3.0, 1e-9);
}

TEST(SyntheticDemo, QuakeWorldReadsMapTitlePlayerAndDuration) {
  const DemoInfo info = ReadDemo(testing::QuakeWorldDemo(), "x.qwd");
  EXPECT_EQ(info.format, DemoFormat::QuakeWorld);
  EXPECT_EQ(info.protocol, 28);
  EXPECT_EQ(info.mapName, "start");
  EXPECT_EQ(info.levelTitle, "Introduction");
  EXPECT_EQ(info.playerNames, std::vector<Text>{"Biff"});
  EXPECT_EQ(info.blocks, 3);
  EXPECT_FALSE(info.cutOff);
  EXPECT_DOUBLE_EQ(*info.durationSeconds, 2.5);
}

// The extension contradicts the contents here, and the contents must win. A reader that trusted
// the name alone would try the wrong framing and refuse both.
TEST(SyntheticDemo, WrongExtensionStillReadsByFraming) {
  EXPECT_EQ(ReadDemo(testing::Quake2Demo(), "really-q2.dem").format, DemoFormat::Quake2);
  EXPECT_EQ(ReadDemo(testing::Quake1Demo(), "really-q1.qwd").format, DemoFormat::Quake1);
}

// A demo that must be refused, with a part of the message it must be refused with. The file name
// matters as well, since the same garbage bytes are tried under three extensions.
struct BadDemo {
  const char* name;
  std::vector<unsigned char> bytes;
  const char* fileName;
  const char* complaint;
  bool protocol;  // refused for its protocol rather than its framing
};

// Takes its own copy, so one built demo can serve many cuts. The drop must not be larger than the
// size: the subtraction is unsigned and would wrap to a huge length.
std::vector<unsigned char> Cut(std::vector<unsigned char> bytes, std::size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

std::vector<unsigned char> WithByte(std::vector<unsigned char> bytes, std::size_t at, int v) {
  // The checked at() throws if the offset lies outside the demo, so a change to the builder can't
  // turn this into a stray write.
  bytes.at(at) = static_cast<unsigned char>(v);
  return bytes;
}

std::vector<BadDemo> BadDemos() {
  const std::vector<unsigned char> q1 = testing::Quake1Demo();
  const std::vector<unsigned char> q2 = testing::Quake2Demo();
  Bytes garbage;
  // Fixed noise instead of random bytes: the values run 11, 84, 157, 230, 47 and so on. As 73 is
  // odd, the first 256 of them hit each byte value once, and a failure repeats on the next run.
  for (int i = 0; i < 300; ++i) garbage.U8((i * 73 + 11) % 256);
  Bytes noServerInfo;
  // A well-framed block whose messages never describe the server, so the fault lies in the content
  // and not in the framing.
  noServerInfo.Raw("-1\n").Append(testing::Quake1Block(Bytes().U8(1).U8(2)));
  Bytes unknownOpcode;
  // The 21 is the message number that the expected complaint repeats.
  unknownOpcode.Raw("2\n").Append(testing::Quake1Block(Bytes().U8(1).U8(21)));
  Bytes unterminatedText;
  // The text is written without a closing zero byte, so reading it runs into the end of the block.
  unterminatedText.Raw("-1\n").Append(testing::Quake1Block(Bytes().U8(8).Raw("no end")));
  Bytes trailing;
  // Appends to a copy of the demo, so q2 itself stays whole for the rows that cut it.
  trailing.Append(Bytes{q2}).Raw("junk");
  // Offsets count from the front of the Quake 1 demo: a first line of 3 bytes, then a 16-byte
  // block header that starts with the length. Cutting to 3 + 10 bytes leaves 10 of those 16, and
  // with no whole block before the cut there is nothing to keep, so it is refused and not reported
  // as cut off. Byte 6 is the top byte of the little-endian length at 3 to 6, and 0xFF there makes
  // the length negative.
  return {
      {"empty", {}, "x.dem", "empty", false},
      {"garbage", garbage.data, "x.dem", "not a Quake 1 demo", false},
      {"garbage as Quake 2", garbage.data, "x.dm2", "", false},
      {"garbage as QuakeWorld", garbage.data, "x.qwd", "", false},
      {"Quake 1 cut inside its first block header", Cut(q1, q1.size() - 3 - 10), "x.dem",
       "no whole block", false},
      {"Quake 2 cut inside its first block", Cut(q2, q2.size() - 10), "x.dm2", "no whole block",
       false},
      {"QuakeWorld cut inside its first packet", Cut(testing::QuakeWorldDemo(), 50 + 24), "x.qwd",
       "no whole block", false},
      {"Quake 1 without server info", noServerInfo.data, "x.dem", "no server info", false},
      {"Quake 1 unknown message", unknownOpcode.data, "x.dem", "unknown Quake 1 message 21", false},
      {"Quake 1 text without its end", unterminatedText.data, "x.dem", "past the end", false},
      {"Quake 1 negative block length", WithByte(q1, 6, 0xFF), "x.dem", "announces -", false},
      {"Quake 1 other engine's protocol", testing::Quake1Demo(3502), "x.dem", "protocol 3502",
       true},
      {"Quake 2 bytes after its end marker", trailing.data, "x.dm2", "end marker", false},
      {"Quake 2 variant protocol", testing::Quake2Demo(56), "x.dm2",
       "protocol 56 is not a protocol this analyzer reads", true},
      {"QuakeWorld other protocol", testing::QuakeWorldDemo(27), "x.qwd", "protocol 27", true},
  };
}

void PrintTo(const BadDemo& d, std::ostream* os) { *os << d.name; }

// A demo whose last block the file ends inside: read up to it, and said to be cut off.
struct CutDemo {
  const char* name;
  std::vector<unsigned char> bytes;
  const char* fileName;
  std::int64_t blocks;  // whole blocks before the cut
  // Compared as a whole, unlike the complaint of a BadDemo, so the byte counts in it must be
  // exact.
  const char* reason;
};

void PrintTo(const CutDemo& d, std::ostream* os) { *os << d.name; }

// The QuakeWorld demo's closing frame: frame header, packet length, the connectionless
// disconnect with its text.
constexpr std::size_t kQwEnd = 5 + 4 + 4 + 1 + 10;

std::vector<CutDemo> CutDemos() {
  // The last block is a 16-byte header and 6 bytes of data. Dropping 3 leaves 3 of the 6, dropping
  // 6 + 10 leaves 6 of the 16, and dropping 16 + 6 takes the block away cleanly, so only the
  // absent disconnect gives the cut away.
  const std::vector<unsigned char> q1 = testing::Quake1Demo();
  // The end marker takes the last 4 bytes, after a block of 21. Dropping 7 takes the marker and 3
  // bytes of that block, which leaves 18; the block no longer counts, so 2 remain instead of 3.
  const std::vector<unsigned char> q2 = testing::Quake2Demo();
  // Before the closing frame stands a user command: a 5-byte header and 36 bytes of data. Dropping
  // 5 beyond the closing frame leaves 31 of the 36, and dropping 36 + 2 leaves 3 of the header's
  // 5.
  const std::vector<unsigned char> qw = testing::QuakeWorldDemo();
  return {
      {"Quake 1 cut inside its last block", Cut(q1, 3), "x.dem", 2,
       "the last block announces 6 bytes but only 3 remain"},
      {"Quake 1 cut inside its last block header", Cut(q1, 6 + 10), "x.dem", 2,
       "the last block's header is cut off after 6 of 16 bytes"},
      {"Quake 2 without its end marker", Cut(q2, 4), "x.dm2", 3,
       "the demo ends without its end marker"},
      {"Quake 2 cut inside its end marker", Cut(q2, 2), "x.dm2", 3,
       "the last block's header is cut off after 2 of 4 bytes"},
      {"Quake 2 cut mid-block", Cut(q2, 7), "x.dm2", 2,
       "the last block announces 21 bytes but only 18 remain"},
      {"QuakeWorld cut in a user command", Cut(qw, kQwEnd + 5), "x.qwd", 1,
       "the last frame holds 31 of its 36 bytes"},
      {"QuakeWorld cut in a frame header", Cut(qw, kQwEnd + 36 + 2), "x.qwd", 1,
       "the last block's header is cut off after 3 of 5 bytes"},
      {"QuakeWorld without its closing disconnect", Cut(qw, kQwEnd), "x.qwd", 2,
       "the demo ends without the disconnect that closes a finished recording"},
      {"Quake 1 without its closing disconnect", Cut(q1, 16 + 6), "x.dem", 2,
       "the demo ends without the disconnect that closes a finished recording"},
  };
}

class CutDemoTest : public ::testing::TestWithParam<CutDemo> {};

TEST_P(CutDemoTest, ReadsUpToTheCutAndSaysWhy) {
  const CutDemo& d = GetParam();
  const DemoInfo info = ReadDemo(d.bytes, d.fileName);
  EXPECT_TRUE(info.cutOff);
  EXPECT_EQ(info.cutOffReason, d.reason);
  EXPECT_EQ(info.blocks, d.blocks);
  EXPECT_EQ(info.size, d.bytes.size());
  // Each cut lies behind the point where the player's name was read, so the name must survive it.
  EXPECT_FALSE(info.playerNames.empty());
}

INSTANTIATE_TEST_SUITE_P(Demos, CutDemoTest, ::testing::ValuesIn(CutDemos()),
                         [](const ::testing::TestParamInfo<CutDemo>& info) {
                           return kelbo::testing::TestName(info.param.name);
                         });

class BadDemoTest : public ::testing::TestWithParam<BadDemo> {};

TEST_P(BadDemoTest, IsRefusedWithAReason) {
  const BadDemo& d = GetParam();
  try {
    ReadDemo(d.bytes, d.fileName);
    ADD_FAILURE() << "read " << d.name;
  } catch (const UnsupportedProtocol& e) {
    // The flag and the handler must agree: a framing fault reported as a foreign protocol fails
    // here even if its text fits, and the other handler checks the reverse.
    EXPECT_TRUE(d.protocol) << e.what();
    EXPECT_NE(std::string(e.what()).find(d.complaint), std::string::npos) << e.what();
  } catch (const DemoError& e) {
    EXPECT_FALSE(d.protocol) << e.what();
    EXPECT_NE(std::string(e.what()).find(d.complaint), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Demos, BadDemoTest, ::testing::ValuesIn(BadDemos()),
                         [](const ::testing::TestParamInfo<BadDemo>& info) {
                           return kelbo::testing::TestName(info.param.name);
                         });

// Damaged demos of every format: each one reads or is refused, never anything else (with the
// sanitizers on, no read outside the bytes either).
TEST(DamagedDemo, EveryMutationReadsOrIsRefused) {
  // Each seed carries the file name it is read under, since ReadDemo takes both.
  std::vector<std::pair<std::vector<unsigned char>, const char*>> seeds = {
      {testing::Quake1Demo(), "x.dem"},
      {testing::Quake1Demo(999), "x.dem"},
      {testing::Quake2Demo(), "x.dm2"},
      {testing::QuakeWorldDemo(), "x.qwd"},
      {testing::ServerDemo(), "x.mvd"}};
  // The real demos go in after the built ones, so the built ones receive the same damage whether
  // or not the directory exists.
  if (fs::is_directory(kDemoDir)) {
    for (const char* f : {"q2-34-chat-q2dm1.dm2", "qw28-trick-spectator-e1m2.qwd"}) {
      std::ifstream in(kDemoDir / f, std::ios::binary);
      // Stream-buffer iterators copy raw bytes without skipping white space, and binary mode keeps
      // line ends as they are. The empty braces stand for the end iterator.
      seeds.emplace_back(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}), f);
    }
  }
  // A fixed seed makes the damage repeatable; the standard defines this generator's output
  // exactly.
  std::mt19937 random(4);
  // Counts both kinds of refusal. With the five built seeds there are 2000 rounds and more than
  // 1000 must be refused; with the two real ones, 2800 and more than 1400.
  int refused = 0;
  for (const auto& [seed, name] : seeds) {
    for (int round = 0; round < 400; ++round) {
      std::vector<unsigned char> bytes = seed;
      const int edits = 1 + static_cast<int>(random() % 4);
      for (int e = 0; e < edits; ++e) {
        // The modulo needs at least one byte. The seeds have that, and none of the edits below
        // empties the demo.
        const std::size_t at = random() % bytes.size();
        switch (random() % 3) {
          case 0:
            bytes[at] = static_cast<unsigned char>(random());
            break;
          case 1:
            // Cuts the demo at the chosen place but keeps one byte: at 0 the length becomes 1, so
            // the next edit can still pick a position.
            bytes.resize(std::max<std::size_t>(at, 1));
            break;
          default:
            // An extra byte pushes everything behind it along by one, so the lengths that follow
            // are read from the wrong place.
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), 0xFF);
            break;
        }
      }
      try {
        // Only the two refusals are caught. Any other exception ends the test as a failure, which
        // is how a stray one would show.
        ReadDemo(bytes, name);
      } catch (const DemoError&) {
        ++refused;
      } catch (const UnsupportedProtocol&) {
        ++refused;
      }
    }
  }
  // Most damage is caught: the readers do check the framing rather than skim it.
  EXPECT_GT(refused, static_cast<int>(seeds.size()) * 400 / 2);
}

TEST(DemoFile, MissingFileIsADemoError) {
  EXPECT_THROW(ReadDemoFile("/nonexistent/kelbo/x.dem"), DemoError);
}

TEST(MapName, ComesFromTheFirstModel) {
  // The folder and the extension are stripped only when something stands between them and the path
  // is a map's; otherwise the text comes back unchanged.
  EXPECT_EQ(MapNameFromModel("maps/dm6.bsp"), "dm6");
  EXPECT_EQ(MapNameFromModel("maps/.bsp"), "maps/.bsp");
  EXPECT_EQ(MapNameFromModel("progs/player.mdl"), "progs/player.mdl");
}

}  // namespace
}  // namespace kelbo
