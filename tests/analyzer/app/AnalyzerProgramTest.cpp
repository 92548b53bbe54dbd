// The built kelbo1.exe, started as the front end starts it on POSIX: the composed line split
// at its blanks, the program file given apart. No real desktop opener is ever reached: PATH
// holds only a recording stand-in or nothing at all.
#include "DemoBuilder.h"
#include "MatchBuilder.h"
#include "common/AnalyzerFacts.h"
#include "common/Switches.h"
#include "platform/StartAndWait.h"
#include "tests/support/TestName.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace kelbo {
namespace {

namespace fs = std::filesystem;
using Text = std::string;

const fs::path kDemoDir = KELBO_DEMO_DIR;

Text Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& p, const std::vector<unsigned char>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool Contains(const Text& haystack, const Text& needle) {
  return haystack.find(needle) != Text::npos;
}

struct Outcome {
  int status = -1;
  Text out, err;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Parameterised names hold a slash; one flat folder per test keeps the clean-up whole.
    Text name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    root_ =
        fs::temp_directory_path() / ("kelbo-analyzer-e2e-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(root_);
    // A program folder with a blank in it, as an installed one may well have.
    fs::create_directories(root_ / "Kelbo Dravlon");
    exe_ = root_ / "Kelbo Dravlon" / "kelbo1.exe";
    fs::copy_file(KELBO_ANALYZER_EXE, exe_);
    demos_ = root_ / "My Demos";
    fs::create_directories(demos_);
    fs::create_directories(root_ / "no-opener");
    env_["PATH"] = (root_ / "no-opener").string();
    env_["TMPDIR"] = (root_ / "unused-tmp").string();
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the program on the line the front end would compose for this demo and these tokens.
  Outcome Run(const Text& demo, const Text& tokens) {
    return RunLine(exe_.string() + " " + demo + tokens);
  }

  Outcome RunLine(const Text& line) {
    std::vector<Text> args;
    std::istringstream words(line);
    for (Text w; words >> w;) args.push_back(w);
    return RunArguments(std::move(args));
  }

  // As a shell starts it: the program's own path whole, whatever blanks it holds.
  Outcome RunArguments(std::vector<Text> args) {
    std::vector<char*> argv;
    for (Text& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::map<Text, Text> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const Text entry = *e;
      const std::size_t eq = entry.find('=');
      if (eq != Text::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [k, v] : env_) env[k] = v;
    std::vector<Text> envText;
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (Text& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    const Text outPath = (root_ / "stdout.txt").string();
    const Text errPath = (root_ / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (!cwd_.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd_.c_str());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe_.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome o;
    if (rc != 0) {
      ADD_FAILURE() << "could not start " << exe_;
      return o;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    o.out = Slurp(outPath);
    o.err = Slurp(errPath);
    fs::remove(outPath);
    fs::remove(errPath);
    return o;
  }

  static std::vector<Text> Listing(const fs::path& dir) {
    std::vector<Text> names;
    if (!fs::exists(dir)) return names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path PutDemo(const Text& name, const std::vector<unsigned char>& bytes) {
    const fs::path p = demos_ / name;
    fs::create_directories(p.parent_path());
    WriteFile(p, bytes);
    return p;
  }

  // A stand-in for xdg-open that records each file it is asked to open, one line each.
  fs::path InstallRecordingOpener() {
    const fs::path bin = root_ / "bin";
    fs::create_directories(bin);
    const fs::path record = root_ / "opened.txt";
    const fs::path script = bin / "xdg-open";
    std::ofstream(script) << "#!/bin/sh\necho \"$1\" >> '" << record.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    env_["PATH"] = bin.string();
    return record;
  }

  // The opener runs detached; wait (boundedly) until it has recorded `count` files.
  static std::vector<Text> OpenedFiles(const fs::path& record, std::size_t count) {
    std::vector<Text> lines;
    for (int i = 0; i < 200; ++i) {
      lines.clear();
      std::istringstream in(Slurp(record));
      for (Text l; std::getline(in, l);) lines.push_back(l);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  fs::path root_, exe_, demos_;
  std::map<Text, Text> env_;
  fs::path cwd_;  // the folder the program starts in; empty: the test's own
};

TEST_F(ProgramTest, WritesPageAndLogsBesideTheDemoWithBlanksInEveryPath) {
  const fs::path demo = PutDemo("e1m1 final.dem", testing::Quake1Demo());
  const Text config = (root_ / "Kelbo Dravlon" / "kelbo1.cfg").string();  // not there
  const Outcome o = Run(demo.string(), " /h /c:" + config + " /lich");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(Listing(demos_),
            (std::vector<Text>{"e1m1 final-console.html", "e1m1 final-console.txt",
                               "e1m1 final.dem", "e1m1 final.html", "e1m1 final.log"}));
  const Text page = Slurp(demos_ / "e1m1 final.html");
  for (const Text& fact :
       {Text("title=\"") + demo.string() + "\">e1m1 final.dem", Text("Quake 1, protocol 15"),
        Text(">e1m1</h2>"), Text(">the Slipgate Complex</p>"),
        Text("Write results to HTML-file(s)"), Text("Write log(s): Kelbo, Console, HTML"),
        Text("does not exist; the defaults were used")}) {
    EXPECT_TRUE(Contains(page, fact)) << fact;
  }
  const Text log = Slurp(demos_ / "e1m1 final.log");
  EXPECT_TRUE(Contains(log, "Map: e1m1\n"));
  EXPECT_TRUE(Contains(log, "Configuration: " + config + " does not exist; defaults used\n"));
  // The console log is the demo's own console, in a file: no one reads standard output.
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(Slurp(demos_ / "e1m1 final-console.txt"),
            "Console of " + demo.string() + "\n[0:00.0] hello\n");
  EXPECT_TRUE(Contains(Slurp(demos_ / "e1m1 final-console.html"),
                       "<span class=\"ts\">0:00.0</span><span class=\"kind\"></span><span "
                       "class=\"tx\">hello</span>"));
}

// A hand-typed line with a token mistyped after /c: runs as before, on the defaults, but says
// on standard error and in the log which piece it took for part of the configuration path.
TEST_F(ProgramTest, AMistypedTokenAfterTheConfigurationIsSaid) {
  const fs::path demo = PutDemo("typo.dem", testing::Quake1Demo());
  const Text config = (root_ / "kelbo1.cfg").string();
  std::ofstream(config) << "title = Mine\n";
  const Outcome o = Run(demo.string(), " /c:" + config + " /gk /li");
  ASSERT_EQ(o.status, 0) << o.err;
  const Text warning = "`/gk` is not an option; did you mean `/gk+`?";
  EXPECT_TRUE(Contains(o.err, "kelbo1.exe: warning: " + warning)) << o.err;
  const Text log = Slurp(demos_ / "typo.log");
  EXPECT_TRUE(Contains(log, warning)) << log;
  EXPECT_TRUE(Contains(log, config + " /gk does not exist; defaults used")) << log;
  EXPECT_EQ(Listing(demos_), (std::vector<Text>{"typo.dem", "typo.log"}));
}

// Started by the front end's launcher, a demo path that an argument vector cannot carry (a run
// of blanks, quote characters) still reaches the analyzer whole.
TEST_F(ProgramTest, FromTheLauncherAPathArrivesWhole) {
  const fs::path demo = PutDemo("duel  \"final\" 2.dem", testing::Quake1Demo());
  const char* oldPath = std::getenv("PATH");
  const Text savedPath = oldPath ? oldPath : "";
  setenv("PATH", env_["PATH"].c_str(), 1);  // no desktop opener for the child
  const auto status = StartAndWait(
      exe_.string(), exe_.string() + " " + demo.string() + " /h /c:", kCommandLineVariable);
  setenv("PATH", savedPath.c_str(), 1);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Listing(demos_),
            (std::vector<Text>{"duel  \"final\" 2.dem", "duel  \"final\" 2.html"}));
  EXPECT_TRUE(Contains(Slurp(demos_ / "duel  \"final\" 2.html"), "final&quot; 2.dem"));
}

TEST_F(ProgramTest, TempOptionWritesIntoTmpdirOnly) {
  const fs::path demo = PutDemo("duel.dm2", testing::Quake2Demo());
  const fs::path tmp = root_ / "my tmp";
  fs::create_directories(tmp);
  env_["TMPDIR"] = tmp.string();
  const Outcome o = Run(demo.string(), " /h /temp /c: /li /gk+");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Listing(demos_), std::vector<Text>{"duel.dm2"});
  EXPECT_EQ(Listing(tmp), (std::vector<Text>{"duel-ways.svg", "duel.html", "duel.log"}));
  const Text page = Slurp(tmp / "duel.html");
  EXPECT_TRUE(Contains(page, "Quake 2, protocol 34"));
  // The graph's file is shown in the page as well.
  EXPECT_TRUE(Contains(page, "<title>Ways+Kills"));
  EXPECT_TRUE(Contains(Slurp(tmp / "duel-ways.svg"), "<title id=\"ways-title\">Ways+Kills"));
  EXPECT_EQ(o.out, "");  // no console log was asked for
}

// A demo named like its own page, in the temporary folder but spelt another way: the page
// would land on the demo itself.
TEST_F(ProgramTest, NeverWritesOverTheDemoHoweverItIsSpelt) {
  const fs::path demo = PutDemo("x.html", testing::Quake1Demo());
  env_["TMPDIR"] = demos_.string();
  const Outcome o = Run((demos_ / "." / "x.html").string(), " /h /temp /c:");
  EXPECT_EQ(o.status, 5) << o.err;
  EXPECT_TRUE(Contains(o.err, "would replace the demo itself")) << o.err;
  EXPECT_EQ(Listing(demos_), std::vector<Text>{"x.html"});
  const std::vector<unsigned char> bytes = testing::Quake1Demo();
  EXPECT_EQ(Slurp(demo), Text(bytes.begin(), bytes.end()));
}

TEST_F(ProgramTest, EscapesTextFromTheDemo) {
  // "<i>" in the alternate font, and plain markup in the level title.
  const fs::path demo = PutDemo("x.dem", testing::Quake1Demo(15, "\xBC\xE9\xBE&co", "<b>Hall</b>"));
  // With /d: the player has no frags, kills or deaths, and is shown only so.
  const Outcome o = Run(demo.string(), " /h /d /c: /lh");
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* name : {"x.html", "x-console.html"}) {
    const Text html = Slurp(demos_ / name);
    EXPECT_FALSE(html.empty()) << name;
    EXPECT_FALSE(Contains(html, "<i>")) << name;
    EXPECT_FALSE(Contains(html, "<b>Hall")) << name;
  }
  // The name's alternate-font part stands apart from the rest.
  const Text page = Slurp(demos_ / "x.html");
  EXPECT_TRUE(Contains(page, "<span class=\"alt\">&lt;i&gt;</span>&amp;co"));
  EXPECT_TRUE(Contains(page, "&lt;b&gt;Hall&lt;/b&gt;"));
}

TEST_F(ProgramTest, ReadsAConfigurationFileThatExists) {
  const fs::path demo = PutDemo("w.qwd", testing::QuakeWorldDemo());
  const fs::path config = root_ / "Kelbo Dravlon" / "kelbo1.cfg";
  std::ofstream(config) << "# ours\ntitle = Spring <Cup>\nshade = blue\n";
  const Outcome o = Run(demo.string(), " /h /nz /c:" + config.string());
  ASSERT_EQ(o.status, 0) << o.err;
  const Text page = Slurp(demos_ / "w.html");
  EXPECT_TRUE(Contains(page, "<h1>Spring &lt;Cup&gt;</h1>"));
  EXPECT_TRUE(Contains(page, config.string() + " was read."));
  EXPECT_TRUE(Contains(page, "unknown setting &quot;shade&quot; ignored"));
  EXPECT_TRUE(Contains(page, "<html lang=\"en\" class=\"theme-auto left\">"));
  EXPECT_TRUE(Contains(page, "QuakeWorld, protocol 28"));
}

// A translated mod's kill text counts once the configuration names it; a bad one stops the run
// as a configuration error, after a demo that cannot be read.
TEST_F(ProgramTest, TheConfigurationsKillTextsCount) {
  const fs::path demo =
      PutDemo("pt.dem", testing::Quake1Match("dm6", {"Ranger", "Bob"},
                                             {{"Bob foi metralhado por Ranger", 0, 1},
                                              {"Ranger levou um tiro de Bob", 1, 1}}));
  const fs::path config = root_ / "kelbo1.cfg";
  std::ofstream(config) << "json = yes\nkill text = {victim} foi metralhado por {killer} : "
                           "machinegun\nkill text = {victim} levou um tiro de {killer}\n";
  const Outcome o = Run(demo.string(), " /c:" + config.string());
  ASSERT_EQ(o.status, 0) << o.err;
  const Text json = Slurp(demos_ / "pt.json");
  EXPECT_TRUE(Contains(json, "\"kills_by_weapon\": {\"machinegun\": 1}")) << json;
  EXPECT_TRUE(Contains(json, "\"kills_by_weapon\": {\"unknown weapon\": 1}")) << json;
  EXPECT_FALSE(Contains(json, "frags, the scoreboard changed by")) << json;

  std::ofstream(config) << "kill text = {victim} foi metralhado\n";
  const Outcome bad = Run(demo.string(), " /c:" + config.string());
  EXPECT_EQ(bad.status, 4);
  EXPECT_TRUE(Contains(bad.err, "line 1: it needs both {victim} and {killer}")) << bad.err;
  EXPECT_EQ(Run((demos_ / "absent.dem").string(), " /c:" + config.string()).status, 3);
}

TEST_F(ProgramTest, DemoUnderAFolderThatLooksLikeAToken) {
  const fs::path demo = PutDemo("x /a/y.dem", testing::Quake1Demo());
  const Outcome o = Run(demo.string(), " /a /h /c:");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Listing(demos_ / "x /a"), (std::vector<Text>{"y.dem", "y.html"}));
}

TEST_F(ProgramTest, NothingAskedWritesNothing) {
  const fs::path demo = PutDemo("x.dem", testing::Quake1Demo());
  const Outcome o = Run(demo.string(), " /c:");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Listing(demos_), std::vector<Text>{"x.dem"});
}

struct Failure {
  const char* name;
  const char* demoName;  // nullptr: no demo file at all
  std::vector<unsigned char> bytes;
  Text tokens;
  int status;
  const char* complaint;
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

std::vector<unsigned char> Garbage() {
  std::vector<unsigned char> g(500);
  for (std::size_t i = 0; i < g.size(); ++i) g[i] = static_cast<unsigned char>(i * 37 + 5);
  return g;
}

std::vector<unsigned char> Truncated() {
  std::vector<unsigned char> d = testing::Quake1Demo();
  d.resize(d.size() - 4);
  return d;
}

// The CD track line and part of the first block's header.
std::vector<unsigned char> NoWholeBlock() {
  std::vector<unsigned char> d = testing::Quake1Demo();
  d.resize(3 + 10);
  return d;
}

class ProgramFailureTest : public ProgramTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(ProgramFailureTest, ExitsNonZeroSaysWhyAndLeavesNoFile) {
  const Failure& f = GetParam();
  const fs::path demo = demos_ / (f.demoName ? f.demoName : "absent.dem");
  if (Text(f.name) == "a folder for a demo") {
    fs::create_directory(demo);
  } else if (f.demoName) {
    WriteFile(demo, f.bytes);
  }
  if (f.status == 4) std::ofstream(root_ / "bad.cfg") << "title = x\nnot a setting\n";
  if (Text(f.name) == "log name taken by a folder") fs::create_directory(demos_ / "x.log");
  Text tokens = f.tokens;
  const std::size_t at = tokens.find("@ROOT@");
  if (at != Text::npos) tokens.replace(at, 6, root_.string());
  const std::vector<Text> before = Listing(demos_);

  const Outcome o = Run(demo.string(), tokens);
  EXPECT_EQ(o.status, f.status) << o.err;
  EXPECT_TRUE(Contains(o.err, f.complaint)) << o.err;
  EXPECT_TRUE(Contains(o.err, "kelbo1.exe: ")) << o.err;
  EXPECT_EQ(Listing(demos_), before);
  EXPECT_EQ(o.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramFailureTest,
    ::testing::Values(
        Failure{"no whole block", "x.dem", NoWholeBlock(), " /h /c: /lic", 3, "truncated"},
        Failure{"garbage", "x.dem", Garbage(), " /h /c: /li", 3, "not a Quake 1 demo"},
        Failure{"empty file", "x.dem", {}, " /h /c: /li", 3, "empty"},
        Failure{"other protocol", "x.dm2", testing::Quake2Demo(56), " /h /c: /li", 3,
                "protocol 56 is not a protocol this analyzer reads"},
        Failure{"missing demo", nullptr, {}, " /h /c: /li", 3, "does not exist"},
        Failure{"token out of order", "x.dem", testing::Quake1Demo(), " /h /a /c: /li", 3,
                "reads as part of the demo path"},
        Failure{"no configuration token", "x.dem", testing::Quake1Demo(), " /h /li", 2,
                "does not read as"},
        Failure{"malformed configuration", "x.dem", testing::Quake1Demo(),
                " /h /c:@ROOT@/bad.cfg /li", 4, "line 2: expected name = value"},
        Failure{"a folder for a demo", "x.dem", {}, " /h /c: /li", 3, "is not a file"},
        Failure{"demo named like its own log", "x.log", testing::Quake1Demo(), " /h /c: /li", 5,
                "would replace the demo itself"},
        Failure{"temporary folder missing", "x.dem", testing::Quake1Demo(), " /h /temp /c: /li", 5,
                "no result file was written"},
        Failure{"log name taken by a folder", "x.dem", testing::Quake1Demo(), " /h /c: /li", 5,
                "no result file was written"}),
    [](const ::testing::TestParamInfo<Failure>& info) {
      return kelbo::testing::TestName(info.param.name);
    });

// A client that crashed mid-match: the match is still counted, with a warning.
TEST_F(ProgramTest, ACutOffDemoIsReadWithAWarning) {
  const fs::path demo = PutDemo("cut.dem", Truncated());
  const Outcome o = Run(demo.string(), " /h /c: /li");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Contains(o.err, "kelbo1.exe: warning: the demo " + demo.string() + " is cut off"))
      << o.err;
  EXPECT_TRUE(Contains(Slurp(demos_ / "cut.log"), "Cut off: the last block announces"));
  const Text page = Slurp(demos_ / "cut.html");
  EXPECT_TRUE(Contains(page, ">e1m1</h2>"));
  EXPECT_TRUE(Contains(page, "The demo is cut off (the last block announces")) << page;
}

TEST_F(ProgramTest, NoDemoOnTheLine) {
  const Outcome o = RunLine(exe_.string() + "  /a /h /temp /c: /li /gk+");
  EXPECT_EQ(o.status, 2);
  EXPECT_TRUE(Contains(o.err, "no demo file is named on the command line")) << o.err;
}

// --help and --version answer only as the whole line; with anything more they are read as a
// demo path like any other word before /c:, so no composed line changes meaning.
struct SelfCase {
  const char* name;
  std::vector<Text> arguments;
  int status;
  Text out;  // what standard output begins with
  Text err;  // what standard error holds
};

void PrintTo(const SelfCase& c, std::ostream* os) { *os << c.name; }

class SelfDescriptionTest : public ProgramTest, public ::testing::WithParamInterface<SelfCase> {};

TEST_P(SelfDescriptionTest, AnswersOnlyAsTheWholeLine) {
  const SelfCase& c = GetParam();
  std::vector<Text> args{exe_.string()};
  args.insert(args.end(), c.arguments.begin(), c.arguments.end());
  const Outcome o = RunArguments(args);
  EXPECT_EQ(o.status, c.status) << o.err;
  EXPECT_EQ(o.out.substr(0, c.out.size()), c.out) << o.out;
  if (c.out.empty()) {
    EXPECT_EQ(o.out, "");
  }
  EXPECT_TRUE(Contains(o.err, c.err)) << o.err;
  if (c.err.empty()) {
    EXPECT_EQ(o.err, "");
  }
  EXPECT_EQ(Listing(demos_), std::vector<Text>{});
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SelfDescriptionTest,
    ::testing::Values(
        SelfCase{"help", {"--help"}, 0, "Usage: kelbo1.exe DEMO [/a]", ""},
        SelfCase{"version", {"--version"}, 0, "kelbo1.exe (Kelbo Dravlon) " KELBO_VERSION "\n", ""},
        SelfCase{"help as a demo path", {"--help", "/h", "/c:"}, 3, "", "does not exist"},
        SelfCase{"version before another word", {"--version", "x"}, 2, "", "does not read as"},
        SelfCase{"an unknown option alone", {"--verbose"}, 2, "", "does not read as"}),
    [](const ::testing::TestParamInfo<SelfCase>& info) {
      return kelbo::testing::TestName(info.param.name);
    });

// The help lists every token of the switch table, in the table's order, each at the start of a
// line of its own, and every kind letter with what it writes.
TEST_F(ProgramTest, HelpListsEveryTokenInItsOrder) {
  const Outcome o = RunArguments({exe_.string(), "--help"});
  ASSERT_EQ(o.status, 0) << o.err;
  std::size_t at = o.out.find("\n\n  /");
  ASSERT_NE(at, Text::npos) << o.out;
  for (const SwitchWords& words : kSwitchTable) {
    if (words.shape == TokenShape::Kind) {
      const Text letter = Text(1, words.letter) + " " + words.help;
      EXPECT_TRUE(Contains(o.out.substr(at, o.out.find('\n', at) - at), letter))
          << letter << " not on the line of its token";
      continue;
    }
    const Text line = "\n  " + Text(words.token).substr(1);
    const std::size_t next = o.out.find(line, at);
    ASSERT_NE(next, Text::npos) << words.token << " missing or out of order";
    at = next + 1;
    EXPECT_TRUE(Contains(o.out.substr(at, o.out.find('\n', at) - at), words.help)) << words.token;
  }
  for (std::size_t start = 0; start < o.out.size();) {
    const std::size_t end = o.out.find('\n', start);
    EXPECT_LE(end - start, 88u) << o.out.substr(start, end - start);
    start = end + 1;
  }
}

// Every file the help names is one a run with every output writes, and every file that run
// writes is named in the help.
TEST_F(ProgramTest, HelpNamesTheFilesARunWrites) {
  const Outcome help = RunArguments({exe_.string(), "--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  std::set<Text> named;
  for (std::size_t at = help.out.find("NAME"); at != Text::npos;
       at = help.out.find("NAME", at + 1)) {
    std::size_t end = at + 4;
    while (end < help.out.size() && (std::isalnum(static_cast<unsigned char>(help.out[end])) ||
                                     help.out[end] == '.' || help.out[end] == '-')) {
      ++end;
    }
    while (end > at + 4 && help.out[end - 1] == '.') --end;  // a sentence's full stop
    if (end > at + 4) named.insert("all" + help.out.substr(at + 4, end - at - 4));
  }
  const fs::path demo = PutDemo("all.dem", testing::Quake1Demo());
  const Text config = (root_ / "kelbo1.cfg").string();
  std::ofstream(config) << "json = yes\n";
  const Outcome o = Run(demo.string(), " /h /c:" + config + " /lich /gkt+");
  ASSERT_EQ(o.status, 0) << o.err;
  std::set<Text> written;
  for (const Text& f : Listing(demos_)) {
    if (f != "all.dem") written.insert(f);
  }
  EXPECT_EQ(named, written);
}

struct OpenCase {
  const char* name;
  Text tokens;
  std::vector<Text> opened;  // file names, sorted
};

void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class OpenerTest : public ProgramTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenerTest, OpensTheCreatedFilesOfTheKindAskedFor) {
  const OpenCase& c = GetParam();
  const fs::path demo = PutDemo("o.dem", testing::Quake1Demo());
  const fs::path record = InstallRecordingOpener();
  const Outcome o = Run(demo.string(), c.tokens);
  ASSERT_EQ(o.status, 0) << o.err;
  std::vector<Text> expected;
  for (const Text& name : c.opened) expected.push_back((demos_ / name).string());
  EXPECT_EQ(OpenedFiles(record, expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OpenerTest,
    ::testing::Values(
        OpenCase{
            "all", " /a /h /c: /lih /gk+", {"o-console.html", "o-ways.svg", "o.html", "o.log"}},
        OpenCase{"html only", " /ah /h /c: /li", {"o.html"}},
        OpenCase{"logs only", " /al /h /c: /lich", {"o-console.html", "o-console.txt", "o.log"}},
        OpenCase{"graphs", " /ag /h /c: /li /gkt+", {"o-time.svg", "o-ways.svg"}},
        OpenCase{"nothing asked to open", " /h /c: /li", {}}),
    [](const ::testing::TestParamInfo<OpenCase>& info) {
      return kelbo::testing::TestName(info.param.name);
    });

// A member of the series that is no file is named in a warning and never opened: a FIFO
// would hold the run up for good.
TEST_F(ProgramTest, SeriesMembersThatAreNoFilesAreLeftOutSaidSo) {
  const fs::path demo = PutDemo("final1.dem", testing::Quake1Demo());
  ASSERT_EQ(mkfifo((demos_ / "final2.dem").c_str(), 0600), 0);
  fs::create_directory(demos_ / "final3.dem");
  fs::create_symlink(demos_ / "gone.dem", demos_ / "final4.dem");
  fs::create_symlink("/dev/zero", demos_ / "final5.dem");
  const Outcome o = Run(demo.string(), " /h /c: /li");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::pair<const char*, const char*> cases[] = {
      {"final2.dem", "a FIFO"},
      {"final3.dem", "a folder"},
      {"final4.dem", "a link to nothing"},
      {"final5.dem", "a device"},
  };
  const Text log = Slurp((demos_ / "final1.log").string());
  for (const auto& [name, kind] : cases) {
    const Text said =
        (demos_ / name).string() + " of the series cannot be read and is left out: it is " + kind;
    EXPECT_TRUE(Contains(o.err, said)) << said << "\n" << o.err;
    EXPECT_TRUE(Contains(log, said)) << said;
  }
}

// A demo named in the current folder gives result names the opener could take for an option
// or a web address; it is handed the whole path of each file instead.
TEST_F(ProgramTest, TheOpenerIsHandedWholePathsOnly) {
  const fs::path record = InstallRecordingOpener();
  cwd_ = demos_;
  const std::pair<Text, Text> cases[] = {
      {"-x.dem", "-x.html"},
      {"https:attacker.example.dem", "https:attacker.example.html"},
  };
  for (const auto& [demo, page] : cases) {
    fs::remove(record);
    PutDemo(demo, testing::Quake1Demo());
    const Outcome o = Run(demo, " /ah /h /c:");
    ASSERT_EQ(o.status, 0) << demo << ": " << o.err;
    EXPECT_EQ(OpenedFiles(record, 1), std::vector<Text>{(demos_ / page).string()}) << demo;
  }
}

TEST_F(ProgramTest, AMissingOpenerNeverFailsTheRun) {
  const fs::path demo = PutDemo("o.dem", testing::Quake1Demo());
  const Outcome o = Run(demo.string(), " /a /h /c: /li");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(Contains(o.err, "no desktop opener could open")) << o.err;
  EXPECT_EQ(Listing(demos_), (std::vector<Text>{"o.dem", "o.html", "o.log"}));
}

// Real recordings through the whole program.
TEST_F(ProgramTest, RealDemosReadAndRefusedEndToEnd) {
  if (!fs::is_directory(kDemoDir)) GTEST_SKIP() << "no real demos at " << kDemoDir;
  struct Real {
    const char* file;
    int status;
    const char* fact;
  };
  for (const Real& r : {Real{"nq15-dm-12players-dm6.dem", 0, ">Duke Nukem</span>"},
                        Real{"q2-34-duel-q2rdm2.dm2", 0, ">q2rdm2</h2>"},
                        Real{"qw28-dm-2players-start.qwd", 0, ">Mongoose</span>"},
                        Real{"nq15-dm-truncated-last-block.dem", 0, ">dm6</h2>"},
                        Real{"q2-56-variant.dm2", 3, "protocol 56"}}) {
    const fs::path copy = demos_ / ("real " + Text(r.file));
    fs::copy_file(kDemoDir / r.file, copy);
    const Outcome o = Run(copy.string(), " /h /d /c:");
    EXPECT_EQ(o.status, r.status) << r.file << ": " << o.err;
    const fs::path page = demos_ / ("real " + fs::path(r.file).stem().string() + ".html");
    if (r.status == 0) {
      EXPECT_TRUE(Contains(Slurp(page), r.fact)) << r.file;
    } else {
      EXPECT_FALSE(fs::exists(page)) << r.file;
      EXPECT_TRUE(Contains(o.err, r.fact)) << r.file << ": " << o.err;
    }
  }
}

// A match recorded in three demos: the other two beside the named one count too, in the order
// of their numbers, players joined by name and by the configuration's aliases. A demo past a
// gap in the numbers is no part of it, though the same players played there.
class SeriesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    using testing::Said;
    PutDemo("final1.dem", testing::Quake1Match("dm4", {"Ranger", "Bob"},
                                               {{"Bob was nailed by Ranger", 0, 1},
                                                {"Ranger rides Bob's rocket", 1, 1}}));
    PutDemo("final2.dem", testing::Quake1Match("dm6", {"Ranger", "Bob", "Spectator"},
                                               {{"Bob was nailed by Ranger", 0, 1},
                                                {"Bob was nailed by Ranger", 0, 2}}));
    PutDemo("final3.dem", testing::Quake1Match("e1m2", {"Ranger [old]", "Bob"},
                                               {{"Bob accepts Ranger [old]'s shaft", 0, 1},
                                                {"Bob becomes bored with life", 1, -1}}));
    PutDemo("final5.dem",
            testing::Quake1Match("e1m3", {"Ranger", "Bob"}, {{"Bob was nailed by Ranger", 0, 1}}));
    PutDemo("final4.qwd", testing::QuakeWorldDemo());  // another extension: not of the series
    PutDemo("semi1.dem", testing::Quake1Demo());       // another stem
    config_ = root_ / "kelbo1.cfg";
    std::ofstream(config_) << "json = yes\nalias = Ranger [old] => Ranger\n";
  }
  fs::path config_;
};

TEST_F(SeriesTest, TheDemosBesideCountInNumericOrderAndACombinedTotalIsAdded) {
  const Outcome o = Run((demos_ / "final2.dem").string(), " /c:" + config_.string() + " /li");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const Text log = Slurp(demos_ / "final2.log");
  const std::size_t first = log.find("== Demo 1 of 3: " + (demos_ / "final2.dem").string());
  const std::size_t second = log.find("== Demo 2 of 3: " + (demos_ / "final1.dem").string());
  const std::size_t third = log.find("== Demo 3 of 3: " + (demos_ / "final3.dem").string());
  ASSERT_NE(first, Text::npos) << log;
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_NE(third, Text::npos);
  const std::size_t combined = log.find("== Combined: dm6, dm4, e1m2");
  ASSERT_NE(combined, Text::npos) << log;
  // Ranger: 2 + 1 + 1 frags, 4 kills, 1 death; Bob: 0 + 1 - 1 frags; the spectator is null.
  const Text total = log.substr(combined);
  EXPECT_TRUE(Contains(total, "  Ranger      4      4       1         0")) << total;
  EXPECT_TRUE(Contains(total, "  Bob         0      1       5         1")) << total;
  EXPECT_FALSE(Contains(total, "Ranger [old]")) << total;
  EXPECT_FALSE(Contains(log, "Spectator")) << log;
  EXPECT_FALSE(Contains(log, "final5")) << log;
  EXPECT_FALSE(Contains(log, "e1m3")) << log;
  const Text json = Slurp(demos_ / "final2.json");
  EXPECT_TRUE(Contains(json, "\"file\": \"" + (demos_ / "final2.dem").string()));
  EXPECT_LT(json.find("final1.dem"), json.find("final3.dem"));
}

// Another match that happens to be numbered next to this one: nobody of the named demo played
// there. It is left out, said so; the run of numbers goes on past it.
TEST_F(SeriesTest, ADemoWithNoPlayerInCommonIsLeftOutWithANote) {
  PutDemo("final4.dem",
          testing::Quake1Match("dm2", {"Zed", "Amy"}, {{"Amy was nailed by Zed", 0, 1}}));
  const Outcome o = Run((demos_ / "final2.dem").string(), " /c:" + config_.string() + " /li");
  ASSERT_EQ(o.status, 0) << o.err;
  const Text note = "the demo " + (demos_ / "final4.dem").string() +
                    " is left out of the series: none of its players played in " +
                    (demos_ / "final2.dem").string();
  const Text log = Slurp(demos_ / "final2.log");
  const std::size_t notes = log.find("\nNotes\n  " + note + "\n");
  EXPECT_NE(notes, Text::npos) << log;
  EXPECT_LT(notes, log.find("== Demo"));
  EXPECT_EQ(o.err, "kelbo1.exe: note: " + note + "\n");
  EXPECT_FALSE(Contains(log, "Zed")) << log;
  EXPECT_FALSE(Contains(log, "dm2")) << log;
  EXPECT_TRUE(Contains(log, "== Demo 4 of 4: " + (demos_ / "final5.dem").string())) << log;
  EXPECT_TRUE(Contains(log, "== Combined: dm6, dm4, e1m2, e1m3")) << log;
}

// The log's tables list the players as the page does, by standing, not by their slots: a
// duel's loser in slot 0 comes last in every one of them.
TEST_F(ProgramTest, TheLogsTablesAreInThePagesOrder) {
  const fs::path demo =
      PutDemo("duel.dem", testing::Quake1Match("dm6", {"Loser", "Winner", "Third"},
                                               {{"Loser was nailed by Winner", 1, 1},
                                                {"Third was nailed by Winner", 1, 2},
                                                {"Winner was nailed by Third", 2, 1},
                                                {"Third rides Loser's rocket", 0, 1},
                                                {"Winner was nailed by Third", 2, 2}}));
  const Outcome o = Run(demo.string(), " /w /c: /li");
  ASSERT_EQ(o.status, 0) << o.err;
  const Text log = Slurp(demos_ / "duel.log");
  // Winner and Third are level on frags and kills: fewer deaths, then the name, decide.
  const std::vector<Text> tables = {
      "  Player  Frags  Kills  Deaths  Suicides  Team kills  Efficiency  Time\n"
      "  Third       2      2       2         0           0      50.0 %  0:06\n"
      "  Winner      2      2       2         0           0      50.0 %  0:06\n"
      "  Loser       1      1       1         0           0      50.0 %  0:06\n",
      "  Player  nailgun  rocket launcher\n"
      "  Third         2                0\n"
      "  Winner        2                0\n"
      "  Loser         0                1\n",
      "Victim table\n"
      "  Killer \\ victim  Third  Winner  Loser\n"
      "  Third                0       2      0\n"
      "  Winner               1       0      1\n"
      "  Loser                1       0      0\n",
      "Victim table, rocket launcher\n"
      "  Killer \\ victim  Third  Winner  Loser\n"
      "  Third                0       0      0\n"
      "  Winner               0       0      0\n"
      "  Loser                1       0      0\n",
  };
  for (const Text& table : tables) EXPECT_TRUE(Contains(log, table)) << table << "\n" << log;
}

// An alias may be written as the name is shown; one that matches nobody is most likely
// mistyped, and is said to be.
TEST_F(ProgramTest, AnAliasAsTheNameIsShownJoinsAndOneMatchingNoOneIsSaid) {
  const fs::path demo = PutDemo(
      "duel.dem", testing::Quake1Match("dm6", {"\x10\xCD\xD2\x11 \x19", "Bob"},
                                       {{"Bob was nailed by \x10\xCD\xD2\x11 \x19", 0, 1}}));
  const fs::path config = root_ / "aliases.cfg";
  std::ofstream(config) << "alias = [MR] 7 => Em\nalias = Rnager => Ranger\n";
  const Outcome o = Run(demo.string(), " /c:" + config.string() + " /li");
  ASSERT_EQ(o.status, 0) << o.err;
  const Text warning = "the alias Rnager => Ranger matched no player of the run";
  EXPECT_EQ(o.err, "kelbo1.exe: warning: " + warning + "\n");
  const Text log = Slurp(demos_ / "duel.log");
  EXPECT_TRUE(Contains(log, "\nWarnings\n  " + warning + "\n")) << log;
  EXPECT_TRUE(Contains(log, "\n  Em          1      1       0")) << log;
  EXPECT_FALSE(Contains(log, "[MR]")) << log;
}

// Two single-player demos of one player are still no series when their numbers have a gap:
// the one beside is never even read.
TEST_F(ProgramTest, DemosWithAGapInTheirNumbersAreNoSeries) {
  const fs::path demo = PutDemo("e1m3.dem", testing::Quake1Demo());
  PutDemo("e1m6.dem", testing::Quake1Demo());
  PutDemo("e1m5.dem", Garbage());  // would be warned about if it were read
  const Outcome o = Run(demo.string(), " /c: /li");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  const Text log = Slurp(demos_ / "e1m3.log");
  EXPECT_TRUE(Contains(log, "== Demo: " + demo.string())) << log;
  EXPECT_FALSE(Contains(log, "e1m6")) << log;
  EXPECT_FALSE(Contains(log, "e1m5")) << log;
}

TEST_F(SeriesTest, AnAliasHoldsInEveryTableAndGraphOfTheRun) {
  const Outcome o =
      Run((demos_ / "final2.dem").string(), " /h /c:" + config_.string() + " /li /gkt+");
  ASSERT_EQ(o.status, 0) << o.err;
  for (const char* file : {"final2.log", "final2.html", "final2-time.svg", "final2-ways.svg"}) {
    const Text text = Slurp(demos_ / file);
    EXPECT_TRUE(Contains(text, "Ranger")) << file;
    EXPECT_FALSE(Contains(text, "Ranger [old]")) << file;
  }
}

TEST_F(SeriesTest, SingleDemoOptionReadsOnlyTheNamedOne) {
  const Outcome o = Run((demos_ / "final2.dem").string(), " /s /d /c:" + config_.string() + " /li");
  ASSERT_EQ(o.status, 0) << o.err;
  const Text log = Slurp(demos_ / "final2.log");
  EXPECT_TRUE(Contains(log, "== Demo: " + (demos_ / "final2.dem").string())) << log;
  EXPECT_FALSE(Contains(log, "final1.dem"));
  EXPECT_FALSE(Contains(log, "== Combined"));
  EXPECT_TRUE(Contains(log, "Spectator"));  // kept by /d
}

TEST_F(SeriesTest, AnUnreadableDemoOfTheSeriesIsNamedAndTheOthersCount) {
  PutDemo("final4.dem", Garbage());
  const Outcome o = Run((demos_ / "final1.dem").string(), " /c: /li");
  ASSERT_EQ(o.status, 0) << o.err;
  const Text warning = "the demo " + (demos_ / "final4.dem").string() +
                       " of the series cannot be read and is left out";
  EXPECT_TRUE(Contains(o.err, "kelbo1.exe: warning: " + warning)) << o.err;
  const Text log = Slurp(demos_ / "final1.log");
  EXPECT_TRUE(Contains(log, warning)) << log;
  // The run of numbers goes on past it, to final5.
  EXPECT_TRUE(Contains(log, "== Demo 3 of 4: " + (demos_ / "final3.dem").string())) << log;
  EXPECT_TRUE(Contains(log, "== Demo 4 of 4: " + (demos_ / "final5.dem").string())) << log;
}

struct ValueCase {
  const char* name;
  Text tokens;
  std::vector<Text> warnings;  // on standard error and in the log
  std::vector<Text> shown, hidden;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class OptionValueTest : public ProgramTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(OptionValueTest, OutOfRangeValuesAreWarnedAndTheRunGoesOn) {
  const ValueCase& c = GetParam();
  const fs::path demo =
      PutDemo("duel.dem", testing::Quake1Match("dm6", {"High", "Low", "Idle"},
                                               {{"Low was nailed by High", 0, 1},
                                                {"High was nailed by Low", 1, 1},
                                                {"Low rides High's rocket", 0, 2}}));
  const Outcome o = Run(demo.string(), c.tokens);
  ASSERT_EQ(o.status, 0) << o.err;
  const Text log = Slurp(demos_ / "duel.log");
  for (const Text& w : c.warnings) {
    EXPECT_TRUE(Contains(o.err, "kelbo1.exe: warning: " + w)) << o.err;
    EXPECT_TRUE(Contains(log, w)) << log;
  }
  if (c.warnings.empty()) {
    EXPECT_EQ(o.err, "");
  }
  // The scoreboard's table alone: the story after it may name a hidden player as a rival.
  const std::size_t at = log.find("Scoreboard");
  const Text board = log.substr(at, log.find("\n\n", at) - at);
  for (const Text& name : c.shown) EXPECT_TRUE(Contains(board, "  " + name + " ")) << name;
  for (const Text& name : c.hidden) EXPECT_FALSE(Contains(board, "  " + name + " ")) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Values, OptionValueTest,
    ::testing::Values(
        ValueCase{"top one", " /c: /t1 /li", {}, {"High"}, {"Low", "Idle"}},
        ValueCase{"null players kept", " /d /c: /li", {}, {"High", "Low", "Idle"}, {}},
        ValueCase{"null players left out", " /c: /li", {}, {"High", "Low"}, {"Idle"}},
        ValueCase{"top with a letter",
                  " /c: /t1x /li",
                  {"the /t value \"1x\" is not a number of players from 1 to 99; every player "
                   "is shown"},
                  {"High", "Low"},
                  {}},
        ValueCase{"top zero",
                  " /d /c: /t0 /li",
                  {"the /t value \"0\" is not a number of players"},
                  {"High", "Low", "Idle"},
                  {}},
        ValueCase{"empty top and chart type",
                  " /b /c: /t /li",
                  {"the /b value \"\" is not a chart type from 0 to 3; chart type 0 is used",
                   "the /t value \"\" is not a number of players"},
                  {"High", "Low"},
                  {}},
        ValueCase{"chart type out of range",
                  " /b7 /c: /li",
                  {"the /b value \"7\" is not a chart type from 0 to 3"},
                  {"High"},
                  {}},
        ValueCase{"chart type in range", " /b3 /c: /li", {}, {"High"}, {}}),
    [](const ::testing::TestParamInfo<ValueCase>& info) {
      return kelbo::testing::TestName(info.param.name);
    });

// A control character in the demo's file name never reaches the console or the log raw.
TEST_F(ProgramTest, ControlCharactersInTheFileNameAreShownEscaped) {
  const fs::path demo = PutDemo("evil\x1b[2J\x07.dem", Truncated());
  const Outcome o = Run(demo.string(), " /c: /li");
  ASSERT_EQ(o.status, 0) << o.err;
  const Text shown = (demos_ / "evil\\x1B[2J\\x07.dem").string();
  EXPECT_TRUE(Contains(o.err, "warning: the demo " + shown + " is cut off")) << o.err;
  EXPECT_EQ(o.err.find('\x1b'), Text::npos);
  const Text log = Slurp(demos_ / "evil\x1b[2J\x07.log");
  EXPECT_TRUE(Contains(log, "== Demo: " + shown)) << log;
  EXPECT_EQ(log.find('\x1b'), Text::npos);
  EXPECT_EQ(log.find('\x07'), Text::npos);
}

}  // namespace
}  // namespace kelbo
