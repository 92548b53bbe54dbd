// The Run action wired to the real process launcher and the recording analyzer: what a user
// gets when pressing Run, down to the program that was started.

#include "common/AnalyzerFacts.h"
#include "core/AnalysisRun.h"
#include "core/CommandLine.h"
#include "platform/StartAndWait.h"
#include "settings/Settings.h"
#include "tests/support/Recording.h"
#include "tests/support/Scoped.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kelbo {
namespace {

namespace fs = std::filesystem;
using testing::ReadRecording;
using testing::RecorderPath;
using testing::ScopedVariable;
using testing::TempFolder;

class RunWithProcessTest : public ::testing::Test {
 protected:
  RunWithProcessTest() {
    // A demo and some ticked options, as a user leaves them before pressing Run.
    request_.options.SetOpenDialog1FileName(folder_ / "my demos" + "/e1m1 final.dem");
    request_.options.SetSpeedButton1Enabled(true);
    // Flipped rather than set, so the options differ from a fresh OptionSet whatever the defaults
    // are; otherwise ExpectReset could pass on options nobody had touched.
    request_.options.SetChecked(Switch::CheckBox1, !request_.options.Checked(Switch::CheckBox1));
    request_.options.SetChecked(Switch::CheckBox5, !request_.options.Checked(Switch::CheckBox5));
  }

  // Ports as the main window wires them, with the real launcher and a count of every call.
  RunPorts Ports(Text analyzerPath) {
    RunPorts ports;
    ports.ShowSelectAFile = [this] { ++messages_; };
    // The analyzer path is captured by value, because the ports outlive this function's parameter.
    // They also hold `this`, so they must not outlive the fixture.
    ports.LoadSettings = [this, analyzerPath](Text& path, Text& config) {
      ++loads_;
      path = analyzerPath;
      config = folder_ / "config dir" + "/kelbo1.cfg";
      return true;
    };
    ports.StartAndWait = [this](const Text& program, const Text& line) {
      ++starts_;
      // Kept before the launch, so the line can be examined even when nothing starts.
      startedLine_ = line;
      status_ = StartAndWait(program, line, kCommandLineVariable);
      return status_;
    };
    return ports;
  }

  // The comparison covers the whole set; the two checks after it pin down what a fresh set itself
  // must look like: no demo and a disabled button.
  void ExpectReset() const {
    EXPECT_EQ(request_.options, OptionSet{});
    EXPECT_TRUE(request_.options.OpenDialog1FileName().empty());
    EXPECT_FALSE(request_.options.SpeedButton1Enabled());
  }

  // Declaration order matters: recordFile_ is built from folder_, and record_ from recordFile_.
  TempFolder folder_;
  Text recordFile_ = folder_ / "recording.txt";
  ScopedVariable record_{"KELBO_RECORD_FILE", recordFile_};
  AnalysisRequest request_;
  int messages_ = 0;
  int loads_ = 0;
  int starts_ = 0;
  Text startedLine_;
  // Empty before any start as well as after a start that failed, so a test that expects a failed
  // start must first put a number here.
  std::optional<std::int32_t> status_;
};

// Both values are text because they travel to the recorder in environment variables; a null signal
// means the run ends by exiting.
struct EndCase {
  const char* name;
  const char* exitStatus;
  const char* signal;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EndCase.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RunEndTest : public RunWithProcessTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RunEndTest, ResetsWhateverTheAnalyzerEndedWith) {
#ifdef _WIN32
  if (GetParam().signal) GTEST_SKIP() << "Windows processes do not end by signals";
#endif
  ScopedVariable exit("KELBO_RECORD_EXIT", GetParam().exitStatus);
  ScopedVariable signal("KELBO_RECORD_SIGNAL",
                        GetParam().signal ? std::optional<Text>(GetParam().signal) : std::nullopt);
  // Copied before the click, which resets the options; the expected line can be composed only from
  // what they held until then.
  const OptionSet before = request_.options;

  request_.SpeedButton1Click(Ports(RecorderPath()));

  ASSERT_TRUE(status_.has_value()) << "the analyzer was not started";
  const auto recording = ReadRecording(recordFile_);
  ASSERT_TRUE(recording.has_value());
  const Text composed =
      BuildCommandLine(before, RecorderPath(), folder_ / "config dir" + "/kelbo1.cfg");
  EXPECT_EQ(startedLine_, composed);
#ifdef _WIN32
  EXPECT_EQ(recording->commandLine, composed);
#else
  // On POSIX the recorder sees separate arguments, so the composed line is split by the same rules
  // before comparing.
  EXPECT_EQ(recording->args, SplitCommandLine(composed));
#endif
  EXPECT_EQ(messages_, 0);
  ExpectReset();
}

INSTANTIATE_TEST_SUITE_P(Ends, RunEndTest,
                         ::testing::Values(EndCase{"Zero", "0", nullptr},
                                           EndCase{"One", "1", nullptr},
                                           EndCase{"TwoHundredFiftyFive", "255", nullptr},
                                           EndCase{"Killed", "0", "9"}),
                         [](const auto& info) { return Text(info.param.name); });

TEST_F(RunWithProcessTest, ResetsQuietlyWhenNothingCouldBeStarted) {
  // An empty path and a file that does not exist. Each pass fills in the demo and enables the
  // button again, because the pass before has reset them.
  for (const Text& program : {Text(), folder_ / "missing" + "/kelbo1.exe"}) {
    request_.options.SetOpenDialog1FileName(folder_ / "a.dem");
    request_.options.SetSpeedButton1Enabled(true);
    // A leftover empty status would satisfy the check below even if the launcher were never
    // called.
    status_ = 0;
    request_.SpeedButton1Click(Ports(program));
    EXPECT_EQ(status_, std::nullopt) << "program: " << program;
    EXPECT_EQ(messages_, 0);
    ExpectReset();
  }
  // The launcher was asked both times; it is the launcher that reports nothing started, not the
  // run that skips it.
  EXPECT_EQ(starts_, 2);
}

TEST_F(RunWithProcessTest, ArrivesUnquotedWithBlanksInEveryPath) {
  const fs::path dir = folder_.path() / "kelbo here";
  fs::create_directory(dir);
  const Text program = (dir / fs::path(RecorderPath()).filename()).string();
  fs::copy_file(RecorderPath(), program);

  request_.SpeedButton1Click(Ports(program));

  ASSERT_EQ(status_, 0);
  const auto recording = ReadRecording(recordFile_);
  ASSERT_TRUE(recording.has_value());
  // Nothing quoted: the composed line starts with the program path, a blank and the demo.
  EXPECT_EQ(startedLine_.rfind(program + " " + folder_ / "my demos" + "/e1m1 final.dem", 0), 0u);
#ifdef _WIN32
  EXPECT_EQ(recording->commandLine, startedLine_);
#else
  // The program path "<folder>/kelbo here/kelbo1.exe" breaks at its blank into two arguments, and
  // the demo path "<folder>/my demos/e1m1 final.dem" at its two blanks into three.
  const std::vector<Text> expected{folder_ / "kelbo", "here/kelbo1.exe", folder_ / "my",
                                   "demos/e1m1", "final.dem"};
  // Stops the test here if there are fewer than five arguments, since the next check reads up to
  // begin() + 5.
  ASSERT_GE(recording->args.size(), expected.size());
  EXPECT_EQ(std::vector<Text>(recording->args.begin(), recording->args.begin() + 5), expected)
      << "the line was quoted or split otherwise";
  EXPECT_EQ(recording->args, SplitCommandLine(startedLine_));
#endif
  ExpectReset();
}

TEST_F(RunWithProcessTest, ResetsWhileAProgramTheAnalyzerStartedRunsOn) {
  // The child would sleep for a minute, far longer than the run, so finding it alive afterwards
  // shows that the run did not wait for it.
  ScopedVariable grandchild("KELBO_RECORD_GRANDCHILD_MS", "60000");
  request_.SpeedButton1Click(Ports(RecorderPath()));
  const auto recording = ReadRecording(recordFile_);
  ASSERT_TRUE(recording.has_value());
  ASSERT_TRUE(recording->grandchild.has_value());
  EXPECT_TRUE(testing::ProcessIsRunning(*recording->grandchild));
  testing::EndProcess(*recording->grandchild);
  ExpectReset();
}

TEST_F(RunWithProcessTest, AsksForADemoAndStartsNothingWithoutOne) {
  request_.options.SetOpenDialog1FileName("");
  // Without a demo there is no full reset: the ticked options stay as they were and the button
  // alone is disabled.
  OptionSet expected = request_.options;
  expected.SetSpeedButton1Enabled(false);

  request_.SpeedButton1Click(Ports(RecorderPath()));

  EXPECT_EQ(messages_, 1);
  // The missing demo is noticed before the settings are read, so a user with broken settings is
  // still asked for a demo first.
  EXPECT_EQ(loads_, 0);
  EXPECT_EQ(starts_, 0);
  EXPECT_FALSE(fs::exists(recordFile_));
  EXPECT_EQ(request_.options, expected);
}

TEST_F(RunWithProcessTest, ASettingsErrorAbandonsTheRunBeforeAnythingStarts) {
  RunPorts ports = Ports(RecorderPath());
  // Replaces the counting loader, so loads_ stays 0 here and says nothing about this run.
  ports.LoadSettings = [](Text&, Text&) -> bool {
    throw ESettingsError("Invalid data type for 'Kelbo Path'");
  };
  const OptionSet before = request_.options;

  EXPECT_THROW(request_.SpeedButton1Click(ports), ESettingsError);

  EXPECT_EQ(starts_, 0);
  EXPECT_FALSE(fs::exists(recordFile_));
  // The exception leaves the handler before the reset, so the demo, the ticks and the enabled
  // button survive and the user can press Run again.
  EXPECT_EQ(request_.options, before);
  EXPECT_TRUE(request_.options.SpeedButton1Enabled());
}

}  // namespace
}  // namespace kelbo
