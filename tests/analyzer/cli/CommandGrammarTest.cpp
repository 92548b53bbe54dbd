#include "analyzer/cli/CommandGrammar.h"
#include "core/CommandLine.h"
#include "core/OptionSet.h"
#include "tests/support/TestName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

namespace kelbo {
namespace {

// What a parse should give, written out in full; fields not named keep their defaults.
struct Expect {
  Text program, demo;
  Text flags;  // the flag tokens present, as written: "a h temp"
  const char* chartType = nullptr;
  Text config;
  const char* top = nullptr;
  Text logs, graphs;
};

cli::AnalyzerRequest Expected(const Expect& e) {
  cli::AnalyzerRequest r;
  r.program = e.program;
  r.demo = e.demo;
  const Text flags = " " + e.flags + " ";
  const auto has = [&flags](const char* f) {
    return flags.find(" " + Text(f) + " ") != Text::npos;
  };
  r.openAll = has("a");
  r.openGraphs = has("ag");
  r.openHtml = has("ah");
  r.openLogs = has("al");
  r.html = has("h");
  r.noKillcharts = has("nk");
  r.noClanInfo = has("nc");
  r.singleDemo = has("s");
  r.weaponKillcharts = has("w");
  r.keepNullplayers = has("d");
  r.tempFolder = has("temp");
  r.alignLeft = has("nz");
  if (e.chartType) {
    r.chartTypeGiven = true;
    r.chartType = e.chartType;
  }
  r.configFile = e.config;
  if (e.top) {
    r.topPlayersGiven = true;
    r.topPlayers = e.top;
  }
  r.logKinds = e.logs;
  r.graphKinds = e.graphs;
  return r;
}

struct Case {
  const char* name;
  Text line;
  std::set<Text> files;  // what exists on disk
  Expect expect;
};

// A disk holding these files and the folders on their way.
struct Disk {
  cli::FileProbe isFile;
  cli::FolderProbe isFolder;
};

Disk Files(const std::set<Text>& files) {
  std::set<Text> folders;
  for (const Text& f : files) {
    for (std::size_t at = f.find_first_of("/\\", 1); at != Text::npos;
         at = f.find_first_of("/\\", at + 1)) {
      folders.insert(f.substr(0, at));
    }
  }
  return {[files](const Text& path) { return files.count(path) > 0; },
          [folders](const Text& path) { return folders.count(path) > 0; }};
}

cli::AnalyzerRequest Parse(const Text& line, const Disk& disk) {
  return cli::ParseAnalyzerCommandLine(line, disk.isFile, disk.isFolder);
}

const Text kWinExe = "C:\\Kelbo\\kelbo1.exe";
const Text kWinDemo = "C:\\Demos\\duel1.dem";
const Text kWinCfg = "C:\\Kelbo\\kelbo1.cfg";
const Text kLinExe = "/opt/kelbo/kelbo1.exe";
const Text kLinDemo = "/home/u/demos/duel1.dem";
const Text kLinCfg = "/opt/kelbo/kelbo1.cfg";

// The worked examples of the front end's composer, once with Windows paths and once with
// POSIX ones; nothing exists on disk, so the split rests on the shapes alone.
std::vector<Case> WorkedExamples(const Text& exe, const Text& demo, const Text& cfg,
                                 const Text& custom, const Text& blankExe, const Text& blankDemo,
                                 const Text& blankCfg) {
  return {
      {"start values",
       exe + " " + demo + " /a /h /temp /c:" + cfg + " /li /gk+",
       {},
       {exe, demo, "a h temp", nullptr, cfg, nullptr, "i", "k"}},
      {"everything else on",
       exe + " " + demo + " /ag /ah /al /h /nk /nc /s /w /d /nz /b2 /c:" + custom +
           " /t10 /lich /gkt+",
       {},
       {exe, demo, "ag ah al h nk nc s w d nz", "2", custom, "10", "ich", "kt"}},
      {"every switch off, no config",
       exe + " " + demo + " /c:",
       {},
       {exe, demo, "", nullptr, "", nullptr, "", ""}},
      {"empty chart type and empty custom config",
       exe + " " + demo + " /a /h /temp /b /c:",
       {},
       {exe, demo, "a h temp", "", "", nullptr, "", ""}},
      {"html log and time graph",
       exe + " " + demo + " /a /h /temp /c:" + cfg + " /lh /gt+",
       {},
       {exe, demo, "a h temp", nullptr, cfg, nullptr, "h", "t"}},
      {"blanks in all three paths",
       blankExe + " " + blankDemo + " /a /h /temp /c:" + blankCfg + " /li /gk+",
       {},
       {blankExe, blankDemo, "a h temp", nullptr, blankCfg, nullptr, "i", "k"}},
  };
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.line; }

class GrammarTest : public ::testing::TestWithParam<Case> {};

TEST_P(GrammarTest, ReadsTheCommandLine) {
  const Case& c = GetParam();
  EXPECT_EQ(Parse(c.line, Files(c.files)), Expected(c.expect)) << c.line;
}

std::vector<Case> AllCases() {
  std::vector<Case> cases = WorkedExamples(
      kWinExe, kWinDemo, kWinCfg, "D:\\Cfg\\team.cfg", "C:\\Program Files\\Kelbo\\kelbo1.exe",
      "C:\\My Demos\\final 2.qwd", "C:\\Program Files\\Kelbo\\kelbo1.cfg");
  for (Case c : WorkedExamples(kLinExe, kLinDemo, kLinCfg, "/etc/kelbo/team.cfg",
                               "/opt/Kelbo Dravlon/kelbo1.exe", "/home/u/My Demos/final 2.qwd",
                               "/opt/Kelbo Dravlon/kelbo1.cfg")) {
    cases.push_back(c);
  }
  const std::vector<Case> hard = {
      {"a slash-a folder inside the demo path",
       kLinExe + " /home/u/x /a/y.dem /a /h /c:" + kLinCfg,
       {},
       {kLinExe, "/home/u/x /a/y.dem", "a h", nullptr, kLinCfg, nullptr, "", ""}},
      {"a whole token sequence inside the demo path, told apart by the file on disk",
       kLinExe + " /d/x /h /c:y.dem /a /h /temp /c:" + kLinCfg + " /li",
       {"/d/x /h /c:y.dem"},
       {kLinExe, "/d/x /h /c:y.dem", "a h temp", nullptr, kLinCfg, nullptr, "i", ""}},
      {"the same told apart by the demo extension when nothing exists",
       kLinExe + " /d/x /h /c:y.dem /a /c:" + kLinCfg,
       {},
       {kLinExe, "/d/x /h /c:y.dem", "a", nullptr, kLinCfg, nullptr, "", ""}},
      {"program and demo split by what exists on disk",
       "/opt/my prog/run me /home/u/a b.xyz /c:",
       {"/opt/my prog/run me", "/home/u/a b.xyz"},
       {"/opt/my prog/run me", "/home/u/a b.xyz", "", nullptr, "", nullptr, "", ""}},
      {"empty config followed by top players",
       kWinExe + " " + kWinDemo + " /c: /t10 /li",
       {},
       {kWinExe, kWinDemo, "", nullptr, "", "10", "i", ""}},
      {"empty top players value",
       kWinExe + " " + kWinDemo + " /c:" + kWinCfg + " /t /lc",
       {},
       {kWinExe, kWinDemo, "", nullptr, kWinCfg, "", "c", ""}},
      {"top players value that looks like a token",
       kWinExe + " " + kWinDemo + " /c:x /t/l /li",
       {},
       {kWinExe, kWinDemo, "", nullptr, "x", "/l", "i", ""}},
      {"top players value holding a blank",
       kWinExe + " " + kWinDemo + " /c:x /t1  /gk+",
       {},
       {kWinExe, kWinDemo, "", nullptr, "x", "1 ", "", "k"}},
      {"a blank as chart type",
       kWinExe + " " + kWinDemo + " /b  /c:x",
       {},
       {kWinExe, kWinDemo, "", " ", "x", nullptr, "", ""}},
      {"a slash as chart type",
       kWinExe + " " + kWinDemo + " /h /b/ /c:x",
       {},
       {kWinExe, kWinDemo, "h", "/", "x", nullptr, "", ""}},
      {"a config path with token-like parts",
       kLinExe + " " + kLinDemo + " /c:/home/u/x /temp/k y.cfg /lc",
       {},
       {kLinExe, kLinDemo, "", nullptr, "/home/u/x /temp/k y.cfg", nullptr, "c", ""}},
      {"quotes and odd characters pass through",
       "C:\\K\\kelbo1.exe C:\\a\"b\\c&d.dm2 /c:\"q\"",
       {},
       {"C:\\K\\kelbo1.exe", "C:\\a\"b\\c&d.dm2", "", nullptr, "\"q\"", nullptr, "", ""}},
  };
  cases.insert(cases.end(), hard.begin(), hard.end());
  // Any text can be a path, so an unknown or misplaced token before " /c:" reads as part of
  // the demo path; the run then stops because no such demo exists.
  cases.push_back({"an unknown token joins the demo path",
                   kWinExe + " " + kWinDemo + " /x /c:",
                   {},
                   {kWinExe, kWinDemo + " /x", "", nullptr, "", nullptr, "", ""}});
  cases.push_back({"tokens out of order join the demo path",
                   kWinExe + " " + kWinDemo + " /h /a /c:",
                   {},
                   {kWinExe, kWinDemo + " /h", "a", nullptr, "", nullptr, "", ""}});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Lines, GrammarTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return kelbo::testing::TestName(std::to_string(info.index) + "_" +
                                                           info.param.name);
                         });

struct Bad {
  Text line;
  const char* complaint;
};

void PrintTo(const Bad& b, std::ostream* os) { *os << b.line; }

class GrammarRefusalTest : public ::testing::TestWithParam<Bad> {};

TEST_P(GrammarRefusalTest, RefusesWithAReason) {
  try {
    Parse(GetParam().line, Files({}));
    ADD_FAILURE() << "accepted: " << GetParam().line;
  } catch (const cli::CommandLineError& e) {
    EXPECT_NE(Text(e.what()).find(GetParam().complaint), Text::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GrammarRefusalTest,
    ::testing::Values(Bad{"", "empty"}, Bad{kWinExe, "does not read as"},
                      Bad{kWinExe + " " + kWinDemo, "does not read as"},
                      Bad{kWinExe + " " + kWinDemo + " /a /h", "does not read as"},
                      Bad{kWinExe + " " + kWinDemo + " /b", "does not read as"},
                      // The composer's line for an empty demo, raw and with blanks folded.
                      Bad{kWinExe + "  /a /h /temp /c:" + kWinCfg + " /li /gk+", "no demo file"},
                      Bad{kWinExe + " /a /h /temp /c:" + kWinCfg + " /li /gk+", "no demo file"},
                      Bad{kLinExe + "  /a /h /temp /c:" + kLinCfg + " /li /gk+", "no demo file"},
                      Bad{"C:\\Program Files\\Kelbo\\kelbo1.exe /a /h /c: /li", "no demo file"}));

// A folder named "c: " makes a line of thousands of " /c:" pieces real, each piece another way
// to split it. The disk is asked about a few paths per piece, not about every split, and the
// file that does exist deep in such folders is still found.
TEST(GrammarWork, AsksAboutAFewPathsPerPieceOfALongLine) {
  const int pieces = 2000;
  Text line = "kelbo1.exe d";
  for (int i = 0; i < pieces; ++i) line += " /c:";
  std::size_t asked = 0;
  const auto nothing = [&asked](const Text&) {
    ++asked;
    return false;
  };
  const cli::AnalyzerRequest r = cli::ParseAnalyzerCommandLine(line, nothing, nothing);
  EXPECT_EQ(r.program, "kelbo1.exe");
  EXPECT_EQ(r.demo, "d");
  EXPECT_EQ(r.configFile, line.substr(Text("kelbo1.exe d /c:").size()));
  EXPECT_LE(asked, 3u * pieces);

  Text deep = "/c: /c: /c: /x.dem";
  const Text exe = "/opt/kelbo1.exe";
  const cli::AnalyzerRequest found =
      Parse(exe + " " + deep + line.substr(Text("kelbo1.exe d").size()), Files({deep, exe}));
  EXPECT_EQ(found.program, exe);
  EXPECT_EQ(found.demo, deep);
}

// Lines of n pieces of one shape, each piece another place a path may end or a token begin.
// What the grammar asks of the disk (the paths and their bytes) grows with the line at n and
// 10n, never with the square of it: the paths it asks after are no longer than the system
// takes, and each start of a demo costs only the folders on its way.
struct GrowthCase {
  const char* name;
  std::function<Text(int n)> line;
  std::function<void(const cli::AnalyzerRequest&, int n)> check;
};

struct Work {
  std::size_t asked = 0;
  std::size_t bytes = 0;
};

Work WorkOn(const GrowthCase& c, int n) {
  Work work;
  const auto count = [&work](const Text& path) {
    ++work.asked;
    work.bytes += path.size();
    return false;
  };
  const cli::AnalyzerRequest r = cli::ParseAnalyzerCommandLine(c.line(n), count, count);
  c.check(r, n);
  return work;
}

void PrintTo(const GrowthCase& c, std::ostream* os) { *os << c.name; }

class GrammarGrowthTest : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(GrammarGrowthTest, AsksTheDiskInProportionToTheLine) {
  constexpr int n = 6000;
  const Work small = WorkOn(GetParam(), n);
  const Work large = WorkOn(GetParam(), 10 * n);
  const std::size_t lineBytes = GetParam().line(10 * n).size();
  EXPECT_LE(large.asked, 12 * small.asked + 8) << small.asked << " -> " << large.asked;
  EXPECT_LE(large.bytes, 12 * small.bytes + lineBytes) << small.bytes << " -> " << large.bytes;
}

Text Repeated(const Text& piece, int n) {
  Text out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, GrammarGrowthTest,
    ::testing::Values(
        GrowthCase{"blanks in the demo",
                   [](int n) { return "kelbo1.exe " + Text(n, ' ') + "x.dem /c:"; },
                   [](const cli::AnalyzerRequest& r, int n) {
                     EXPECT_EQ(r.program, "kelbo1.exe");
                     EXPECT_EQ(r.demo, Text(n, ' ') + "x.dem");
                   }},
        GrowthCase{"program words", [](int n) { return Repeated("kelbo1.exe ", n) + "d.dem /c:"; },
                   [](const cli::AnalyzerRequest& r, int) {
                     EXPECT_EQ(r.program, "kelbo1.exe");
                     EXPECT_TRUE(r.demo.ends_with("kelbo1.exe d.dem"));
                   }},
        GrowthCase{"configuration pieces",
                   [](int n) { return "kelbo1.exe d" + Repeated(" /c:", n); },
                   [](const cli::AnalyzerRequest& r, int n) {
                     EXPECT_EQ(r.demo, "d");
                     EXPECT_EQ(r.configFile.size(), 4u * n - 4);
                   }},
        GrowthCase{"flags before the configuration",
                   [](int n) { return "kelbo1.exe d" + Repeated(" /a", n) + " /c: /li"; },
                   [](const cli::AnalyzerRequest& r, int n) {
                     EXPECT_EQ(r.demo, "d" + Repeated(" /a", n - 1));
                     EXPECT_TRUE(r.openAll);
                     EXPECT_EQ(r.logKinds, "i");
                   }},
        GrowthCase{"blanks after a folder",
                   [](int n) { return "/k/kelbo1.exe /d/" + Text(n, ' ') + "x.dem /c: /gk+"; },
                   [](const cli::AnalyzerRequest& r, int n) {
                     EXPECT_EQ(r.demo, "/d/" + Text(n, ' ') + "x.dem");
                     EXPECT_EQ(r.graphKinds, "k");
                   }},
        GrowthCase{"slashes in the demo",
                   [](int n) { return "kelbo1.exe " + Repeated("a /", n) + "x.dem /c:"; },
                   [](const cli::AnalyzerRequest& r, int n) {
                     EXPECT_EQ(r.demo, Repeated("a /", n) + "x.dem");
                   }}),
    [](const ::testing::TestParamInfo<GrowthCase>& info) {
      return kelbo::testing::TestName(info.param.name);
    });

// The captions and the grammar find a plain switch's member through FlagMember: each plain
// switch has its own, and a switch with a value or letters has none to be set by mistake.
TEST(GrammarFlags, EachPlainSwitchHasAMemberOfItsOwn) {
  std::vector<bool cli::AnalyzerRequest::*> members;
  for (const SwitchWords& words : kSwitchTable) {
    bool cli::AnalyzerRequest::*const member = cli::FlagMember(words.control);
    if (words.shape != TokenShape::Flag) {
      EXPECT_EQ(member, nullptr) << words.caption;
      continue;
    }
    ASSERT_NE(member, nullptr) << words.token;
    EXPECT_EQ(std::count(members.begin(), members.end(), member), 0)
        << words.token << " shares its member";
    members.push_back(member);
    // Alone before /c:, the token sets that member and no other.
    const cli::AnalyzerRequest r = cli::ParseAnalyzerCommandLine(
        Text("/k/kelbo1.exe /d/x.dem") + words.token + " /c:", [](const Text&) { return true; },
        [](const Text&) { return true; });
    for (const SwitchWords& other : kSwitchTable) {
      if (other.shape != TokenShape::Flag) continue;
      EXPECT_EQ(r.*cli::FlagMember(other.control), other.control == words.control)
          << words.token << " read as " << other.token;
    }
  }
}

// Whatever the front end composes reads back as what was chosen: random option sets, with
// paths full of blanks and slash-letter pieces, through the real composer.
TEST(GrammarRoundTrip, ReadsBackWhatTheComposerWrote) {
  std::mt19937 random(20261222);
  const std::vector<Text> demos = {"/home/u/x /a/y.dem", "C:\\My Demos\\final 2.qwd",
                                   "/srv/q2 /lc/a /b.dm2", "/d/t /t/duel.dem"};
  const std::vector<Text> exes = {"/opt/Kelbo Dravlon/kelbo1.exe", "C:\\Kelbo\\kelbo1.exe"};
  const std::vector<Text> configs = {"", "/opt/Kelbo Dravlon/kelbo1.cfg", "C:\\x /a\\k.cfg"};
  const std::vector<Text> chartTypes = {"", "0", "7", "x", "/"};
  const std::vector<Text> tops = {"", "1", "10", "/a", "ab"};
  for (int round = 0; round < 3000; ++round) {
    OptionSet options;
    for (int n = 1; n <= kSwitchCount; ++n) {
      options.SetChecked(SwitchAt(n), random() % 2 == 0);
    }
    options.SetText(Field::Edit1, chartTypes[random() % chartTypes.size()]);
    options.SetText(Field::Edit2, configs[random() % configs.size()]);
    options.SetText(Field::Edit3, tops[random() % tops.size()]);
    const Text demo = demos[random() % demos.size()];
    const Text exe = exes[random() % exes.size()];
    const Text config = configs[random() % configs.size()];
    options.SetOpenDialog1FileName(demo);
    const Text line = BuildCommandLine(options, exe, config);

    const cli::AnalyzerRequest r = Parse(line, Files({demo, exe}));
    const auto on = [&options](Switch s) { return options.Checked(s); };
    ASSERT_EQ(r.program, exe) << line;
    ASSERT_EQ(r.demo, demo) << line;
    ASSERT_EQ(r.openAll, on(Switch::CheckBox13)) << line;
    ASSERT_EQ(r.openGraphs, on(Switch::CheckBox14)) << line;
    ASSERT_EQ(r.openHtml, on(Switch::CheckBox1)) << line;
    ASSERT_EQ(r.openLogs, on(Switch::CheckBox2)) << line;
    ASSERT_EQ(r.html, on(Switch::CheckBox12)) << line;
    ASSERT_EQ(r.noKillcharts, on(Switch::CheckBox7)) << line;
    ASSERT_EQ(r.noClanInfo, on(Switch::CheckBox6)) << line;
    ASSERT_EQ(r.singleDemo, on(Switch::CheckBox8)) << line;
    ASSERT_EQ(r.weaponKillcharts, on(Switch::CheckBox9)) << line;
    ASSERT_EQ(r.keepNullplayers, on(Switch::CheckBox5)) << line;
    ASSERT_EQ(r.tempFolder, on(Switch::CheckBox21)) << line;
    ASSERT_EQ(r.alignLeft, on(Switch::CheckBox22)) << line;
    ASSERT_EQ(r.chartTypeGiven, on(Switch::CheckBox3)) << line;
    if (r.chartTypeGiven) {
      ASSERT_EQ(r.chartType, options.GetText(Field::Edit1)) << line;
    }
    ASSERT_EQ(r.configFile, on(Switch::CheckBox4) ? options.GetText(Field::Edit2) : config) << line;
    ASSERT_EQ(r.topPlayersGiven, on(Switch::CheckBox11)) << line;
    if (r.topPlayersGiven) {
      ASSERT_EQ(r.topPlayers, options.GetText(Field::Edit3)) << line;
    }
    Text logs, graphs;
    if (on(Switch::CheckBox10)) {
      if (on(Switch::CheckBox17)) logs += 'i';
      if (on(Switch::CheckBox18)) logs += 'c';
      if (on(Switch::CheckBox19)) logs += 'h';
    }
    if (on(Switch::CheckBox15)) {
      if (on(Switch::CheckBox16)) graphs += 'k';
      if (on(Switch::CheckBox20)) graphs += 't';
    }
    ASSERT_EQ(r.logKinds, logs) << line;
    ASSERT_EQ(r.graphKinds, graphs) << line;
  }
}

}  // namespace
}  // namespace kelbo
