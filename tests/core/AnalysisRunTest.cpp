/*
 * Checks the path from choosing a demo to starting the analyzer. FirstSelectedFile turns a
 * dialog's answer into one full path, SpeedButton3Click stores it in the request, and
 * SpeedButton1Click loads the settings, composes the command line, starts the program and resets
 * the options. The run reaches the outside through RunPorts, which FakeWorld fills with recording
 * functions, so the tests can compare the order of calls and make the load step fail.
 */
#include "core/AnalysisRun.h"

#include <gtest/gtest.h>

#include <ostream>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelbo {
namespace {

using S = Switch;

#ifdef _WIN32
// The folder has no separator at its end, so the cases can add kSep themselves and test both
// forms. Paths differ by platform because what counts as a full path does too.
const Text kFolder = "C:\\Demos";
const Text kFull = "C:\\Other\\b.dem";
const char kSep = '\\';
#else
const Text kFolder = "/home/me/demos";
const Text kFull = "/other/b.dem";
const char kSep = '/';
#endif

// One answer from the file dialog, given as a folder and the names chosen in it, with the full
// path expected for the first name.
struct JoinCase {
  const char* name;
  DemoSelection selection;
  Text expected;
};

// GoogleTest finds this by the argument's namespace, so it must stay in the same one as JoinCase.
// Failures then show the case name instead of raw bytes.
void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class Join : public ::testing::TestWithParam<JoinCase> {};

TEST_P(Join, FirstEntryAsAFullPath) {
  EXPECT_EQ(FirstSelectedFile(GetParam().selection), GetParam().expected);
}

// An empty folder means the name is already complete, and a full path among the names wins over
// the folder. On Windows a name starting with a backslash also replaces the folder.
const JoinCase kJoinCases[] = {
    {"SingleFullPath", {"", {kFull}}, kFull},
    {"FolderAndNames", {kFolder, {"a.dem", "c.dem"}}, kFolder + kSep + "a.dem"},
    {"FolderWithSeparator", {kFolder + kSep, {"a b.dem"}}, kFolder + kSep + "a b.dem"},
    {"NameThatIsAFullPath", {kFolder, {kFull, "a.dem"}}, kFull},
    {"DialogOrderNotSorted", {kFolder, {"z.dem", "a.dem"}}, kFolder + kSep + "z.dem"},
#ifdef _WIN32
    {"RootedName", {kFolder, {"\\x.dem"}}, "\\x.dem"},
    {"DriveFolder", {"C:\\", {"x.dem"}}, "C:\\x.dem"},
#endif
};

// The name becomes part of the test's name, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(DemoSelection, Join, ::testing::ValuesIn(kJoinCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run's outside world, recording every call.
struct FakeWorld {
  // Call names in the order they happened; comparing the whole list also proves that no other port
  // was used.
  std::vector<std::string> calls;
  Text storedPath = "/opt/kelbo/kelbo1.exe";
  Text storedConfig = "/opt/kelbo/kelbo1.cfg";
  // Load can fail in two ways, by throwing or by returning false. Both leave before path and
  // config are written, so the caller's settings keep their values.
  bool loadThrows = false;
  bool loadAbandons = false;
  // The exit status handed back by the start port; it may also be empty.
  std::optional<std::int32_t> status = 0;
  Text startedProgram, startedLine;

  // The functions hold a pointer to this object, so the world must outlive the ports made from it.
  RunPorts Ports() {
    return {
        [this] { calls.push_back("select"); },
        [this](Text& path, Text& config) {
          calls.push_back("load");
          if (loadThrows) throw std::runtime_error("Invalid data type for 'Kelbo Path'");
          if (loadAbandons) return false;
          path = storedPath;
          config = storedConfig;
          return true;
        },
        [this](const Text& program, const Text& line) {
          calls.push_back("start");
          startedProgram = program;
          startedLine = line;
          return status;
        },
    };
  }
};

// Goes through the dialog step rather than setting the name directly, so Run is enabled the same
// way as in use.
AnalysisRequest ReadyRequest() {
  AnalysisRequest r;
  r.SpeedButton3Click([](const Text&) { return DemoSelection{"", {kFull}}; });
  return r;
}

TEST(Open, ConfirmedChoiceMakesRunAvailableAndIsOfferedNextTime) {
  AnalysisRequest r;
  std::vector<Text> offered;
  // Records the name offered by each call. The first is empty, and the second must be the full
  // path made from the first answer, not the bare "a.dem".
  const auto dialog = [&](const Text& initial) {
    offered.push_back(initial);
    return DemoSelection{kFolder, {"a.dem", "b.dem"}};
  };
  r.SpeedButton3Click(dialog);
  EXPECT_EQ(r.options.OpenDialog1FileName(), kFolder + kSep + "a.dem");
  EXPECT_TRUE(r.options.SpeedButton1Enabled());
  r.SpeedButton3Click(dialog);
  EXPECT_EQ(offered, (std::vector<Text>{"", kFolder + kSep + "a.dem"}));
}

TEST(Open, CancelChangesNothing) {
  AnalysisRequest idle;
  idle.SpeedButton3Click([](const Text&) { return std::nullopt; });
  EXPECT_FALSE(idle.options.SpeedButton1Enabled());
  EXPECT_EQ(idle.options, OptionSet());

  AnalysisRequest ready = ReadyRequest();
  ready.SpeedButton3Click([](const Text&) { return std::nullopt; });
  EXPECT_EQ(ready.options.OpenDialog1FileName(), kFull);
  EXPECT_TRUE(ready.options.SpeedButton1Enabled());
}

TEST(Run, WithoutADemoShowsTheMessageThenRunIsUnavailable) {
  AnalysisRequest r;
  // Run is enabled by hand because the normal way, choosing a demo, would also fill in the file
  // name this test needs empty.
  r.options.SetSpeedButton1Enabled(true);
  r.options.SetChecked(S::CheckBox7, true);
  r.AnalyzerPath = "kept";
  FakeWorld world;
  bool enabledWhileShown = false;
  RunPorts ports = world.Ports();
  // Replaces the recording port with one that also reads the button's state while the message is
  // up, since the order of message and disabling can't be seen afterwards.
  ports.ShowSelectAFile = [&] {
    world.calls.push_back("select");
    enabledWhileShown = r.options.SpeedButton1Enabled();
  };
  r.SpeedButton1Click(ports);
  // Neither load nor start may happen without a demo; the checks below show that the other options
  // and the path survive too.
  EXPECT_EQ(world.calls, (std::vector<std::string>{"select"}));
  EXPECT_TRUE(enabledWhileShown) << "Run becomes unavailable once the box is dismissed";
  EXPECT_FALSE(r.options.SpeedButton1Enabled());
  EXPECT_TRUE(r.options.Checked(S::CheckBox7));
  EXPECT_EQ(r.AnalyzerPath, "kept");
}

TEST(Run, LoadsComposesStartsAndResets) {
  AnalysisRequest r = ReadyRequest();
  // Unchecking CheckBox21 takes /temp out of the expected line and gives the reset something to
  // undo.
  r.options.SetChecked(S::CheckBox21, false);
  FakeWorld world;
  r.SpeedButton1Click(world.Ports());
  EXPECT_EQ(world.calls, (std::vector<std::string>{"load", "start"}));
  EXPECT_EQ(world.startedProgram, "/opt/kelbo/kelbo1.exe");
  EXPECT_EQ(world.startedLine,
            "/opt/kelbo/kelbo1.exe " + kFull + " /a /h /c:/opt/kelbo/kelbo1.cfg /li /gk+");
  EXPECT_EQ(r.options, OptionSet()) << "the reset follows every run";
  EXPECT_EQ(r.AnalyzerPath, "/opt/kelbo/kelbo1.exe") << "the reset leaves the settings alone";
  EXPECT_EQ(r.AnalyzerConfigFile, "/opt/kelbo/kelbo1.cfg");
}

// The reset must not depend on the outcome, so a nonzero status and an empty one are both tried.
TEST(Run, ResetsWhateverTheAnalyzerDid) {
  for (std::optional<std::int32_t> status :
       {std::optional<std::int32_t>(1), std::optional<std::int32_t>(255),
        std::optional<std::int32_t>()}) {
    AnalysisRequest r = ReadyRequest();
    FakeWorld world;
    world.status = status;
    r.SpeedButton1Click(world.Ports());
    EXPECT_EQ(r.options, OptionSet());
  }
}

TEST(Run, SettingsChangedBetweenRunsAreUsed) {
  FakeWorld world;
  AnalysisRequest r = ReadyRequest();
  r.SpeedButton1Click(world.Ports());
  world.storedPath = "/new/kelbo1.exe";
  world.storedConfig = "/new/kelbo1.cfg";
  // The first run's reset cleared the demo name, so a demo must be chosen again or the second run
  // would stop at the message.
  r.SpeedButton3Click([](const Text&) { return DemoSelection{"", {kFull}}; });
  r.SpeedButton1Click(world.Ports());
  EXPECT_EQ(world.startedProgram, "/new/kelbo1.exe");
  EXPECT_NE(world.startedLine.find(" /c:/new/kelbo1.cfg"), Text::npos);
}

TEST(Run, ALoadErrorAbandonsTheRunWithNothingChanged) {
  AnalysisRequest r = ReadyRequest();
  // A change from the start values, so that an unwanted reset would show in the comparison below.
  r.options.SetChecked(S::CheckBox9, true);
  const OptionSet before = r.options;
  FakeWorld world;
  world.loadThrows = true;
  EXPECT_THROW(r.SpeedButton1Click(world.Ports()), std::runtime_error);
  EXPECT_EQ(world.calls, (std::vector<std::string>{"load"}));
  EXPECT_EQ(r.options, before);
  EXPECT_TRUE(r.options.SpeedButton1Enabled());
}

// Unlike a throwing load, this one returns false and the click ends normally, yet the demo stays
// chosen and Run stays enabled, so the user can try again.
TEST(Run, AnAbandonedLoadStartsNothingAndKeepsTheOptions) {
  AnalysisRequest r = ReadyRequest();
  const OptionSet before = r.options;
  FakeWorld world;
  world.loadAbandons = true;
  r.SpeedButton1Click(world.Ports());
  EXPECT_EQ(world.calls, (std::vector<std::string>{"load"}));
  EXPECT_EQ(r.options, before);
}

}  // namespace
}  // namespace kelbo
