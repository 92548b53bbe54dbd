/*
 * Starts a real recorder program through StartAndWait and compares what it wrote to a file with
 * what the caller asked for. Environment variables tell the recorder where to write, how long to
 * sleep, how to end and what to probe, so they have to be set before the start. The returned value
 * tells the outcomes apart: a status when a program ran, kStatusUnknown when it ran but its status
 * was lost, and nullopt when nothing was started. Tests that hang on signals, descriptors or
 * handles are compiled for one platform or skipped on the other.
 */
#include "platform/StartAndWait.h"

#include "common/AnalyzerFacts.h"

#include "tests/support/Recording.h"
#include "tests/support/Scoped.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves it to the program to declare this; posix_spawn below needs it to hand on the
// current environment.
extern char** environ;
#endif

namespace kelbo {
namespace {

namespace fs = std::filesystem;
using testing::ReadRecording;
using testing::RecorderPath;
using testing::Recording;
using testing::ScopedCurrentDirectory;
using testing::ScopedVariable;
using testing::TempFolder;

// Binary mode keeps Windows from translating line ends. A file that cannot be opened gives empty
// text, just like an empty file.
Text ReadAll(const Text& path) {
  std::ifstream in(path, std::ios::binary);
  return Text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every test gets its own recording file and leaves no steering variable behind.
class StartAndWaitTest : public ::testing::Test {
 protected:
  // Declaration order matters: each of these members is initialised from the one before it.
  TempFolder folder_;
  Text recordFile_ = folder_ / "recording.txt";
  ScopedVariable record_{"KELBO_RECORD_FILE", recordFile_};

  // Reads the file anew on each call, so a test that starts the recorder twice has to ask again
  // after the second start.
  std::optional<Recording> Recorded() const { return ReadRecording(recordFile_); }
};

// An end by signal is reported as kSignalStatusBase plus the signal number, so signal 15 is
// expected as kSignalStatusBase + 15.
struct StatusCase {
  const char* name;
  const char* exitStatus;
  int signal;  // 0: end by exiting
  std::int32_t expected;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

// StartAndWaitTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class ExitStatusTest : public StartAndWaitTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ExitStatusTest, GivesTheStatusTheAnalyzerEndedWith) {
#ifdef _WIN32
  if (GetParam().signal != 0) GTEST_SKIP() << "Windows processes do not end by signals";
#endif
  ScopedVariable exit("KELBO_RECORD_EXIT", GetParam().exitStatus);
  ScopedVariable signal(
      "KELBO_RECORD_SIGNAL",
      GetParam().signal ? std::optional<Text>(std::to_string(GetParam().signal)) : std::nullopt);
  EXPECT_EQ(StartAndWait(RecorderPath(), RecorderPath() + " x"), GetParam().expected);
  // Written by the recorder itself, so a matching status cannot come from a launcher that started
  // nothing.
  EXPECT_TRUE(Recorded().has_value()) << "the analyzer did not run to its end";
}

// 255 is the largest status a POSIX parent gets from a plain exit, and must not come back as -1.
// "Killed" also asks for exit status 3, so a mix-up of the two ways to end would show.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ExitStatusTest,
    ::testing::Values(StatusCase{"Zero", "0", 0, 0}, StatusCase{"One", "1", 0, 1},
                      StatusCase{"TwoHundredFiftyFive", "255", 0, 255},
                      StatusCase{"Terminated", "0", 15, kSignalStatusBase + 15},
                      StatusCase{"Killed", "3", 9, kSignalStatusBase + 9}),
    [](const auto& info) { return Text(info.param.name); });

TEST_F(StartAndWaitTest, ReturnsOnlyOnceTheAnalyzerHasEnded) {
  const Text endFile = folder_ / "ended";
  ScopedVariable end("KELBO_RECORD_END_FILE", endFile);
  // A launcher that returned right after the start would come back during these 300 ms, before the
  // end file exists.
  ScopedVariable sleep("KELBO_RECORD_SLEEP_MS", "300");
  EXPECT_EQ(StartAndWait(RecorderPath(), RecorderPath()), 0);
  EXPECT_TRUE(fs::exists(endFile));
}

TEST_F(StartAndWaitTest, StartsNothingWithoutAProgramFile) {
  // An empty path must not fall back to the first word of the command line.
  EXPECT_EQ(StartAndWait("", RecorderPath() + " x"), std::nullopt);
  // Tells a refused start from one that ran the recorder and then lost its status.
  EXPECT_FALSE(Recorded().has_value());
}

TEST_F(StartAndWaitTest, StartsNothingForAMissingFileOrAFolder) {
  const Text missing = folder_ / "kelbo1.exe";
  EXPECT_EQ(StartAndWait(missing, missing + " x"), std::nullopt);
  // A folder exists and usually has its execute bits set, so a check for existence or mode alone
  // would let it through.
  EXPECT_EQ(StartAndWait(folder_.path().string(), folder_.path().string()), std::nullopt);
}

TEST_F(StartAndWaitTest, StartsNothingThatIsNotAProgram) {
  const Text garbage = folder_ / "kelbo1.exe";
  // The temporary stream closes at the end of this statement; a file still open for writing could
  // be refused for that reason instead of for its content.
  std::ofstream(garbage, std::ios::binary) << "not a program at all\n";
  // With the execute bit set, the content is the sole ground for refusal. On POSIX, execvp and its
  // kin would pass such a file to the shell and give a status here.
  fs::permissions(garbage, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(StartAndWait(garbage, garbage), std::nullopt);
}

TEST_F(StartAndWaitTest, StartsNothingWithoutExecutePermission) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files carry no execute permission";
#else
  // Even root needs one execute bit, so this holds for every user.
  const Text copy = folder_ / "kelbo1.exe";
  fs::copy_file(RecorderPath(), copy);
  // copy_file brings the recorder's permissions along, so they are replaced rather than added to.
  fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  EXPECT_EQ(StartAndWait(copy, copy + " x"), std::nullopt);
  EXPECT_FALSE(Recorded().has_value());
#endif
}

TEST_F(StartAndWaitTest, TakesABareNameFromTheCurrentDirectoryOnly) {
  const Text name = fs::path(RecorderPath()).filename().string();
  {
    // The inner scope puts the old current directory back before the second half of the test.
    ScopedCurrentDirectory cwd(fs::path(RecorderPath()).parent_path());
    EXPECT_EQ(StartAndWait(name, name + " here"), 0);
  }
  ASSERT_TRUE(Recorded().has_value());
  // Removes the first start's recording, so that the last check speaks of the second start alone.
  fs::remove(recordFile_);

  // The recorder's own folder on the search path must not help a bare name elsewhere.
  const Text path = fs::path(RecorderPath()).parent_path().string();
#ifdef _WIN32
  const Text separator = ";";
#else
  const Text separator = ":";
#endif
  const char* oldPath = std::getenv("PATH");
  // The old value is copied into the new text before the variable changes, because a later change
  // may invalidate the pointer getenv gave.
  ScopedVariable searchPath("PATH", path + separator + (oldPath ? oldPath : ""));
  ScopedCurrentDirectory cwd(folder_.path());
  EXPECT_EQ(StartAndWait(name, name + " elsewhere"), std::nullopt);
  EXPECT_FALSE(Recorded().has_value());
}

TEST_F(StartAndWaitTest, DoesNotWaitForAProgramTheAnalyzerLeftRunning) {
  ScopedVariable grandchild("KELBO_RECORD_GRANDCHILD_MS", "60000");
  EXPECT_EQ(StartAndWait(RecorderPath(), RecorderPath()), 0);
  const auto recording = Recorded();
  ASSERT_TRUE(recording.has_value());
  ASSERT_TRUE(recording->grandchild.has_value());
  const long pid = *recording->grandchild;
  // A pid of 0 or below names no single process, so the checks below would mean nothing.
  ASSERT_GT(pid, 0) << "the recorder could not start its child";
  // Back while the child sleeps on: the wait ended with the analyzer itself.
  EXPECT_TRUE(testing::ProcessIsRunning(pid));
  // Otherwise the sleeper would outlive the test by up to a minute.
  testing::EndProcess(pid);
}

// `args` is compared on POSIX alone; Windows uses just the tail. The pieces of the program path
// are not listed, since the test adds them itself.
struct LineCase {
  const char* name;
  Text tail;               // after the program path and a blank
  std::vector<Text> args;  // after argv[0]
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.tail; }

class CommandLineTest : public StartAndWaitTest, public ::testing::WithParamInterface<LineCase> {};

// The program path lies in a folder with blanks, so it arrives in pieces on POSIX just as a
// Windows C runtime would cut it; Windows gets the line itself, character for character.
TEST_P(CommandLineTest, ArrivesUnquotedAndSplitByTheRules) {
  const fs::path dir = folder_.path() / "my tools";
  fs::create_directory(dir);
  const Text program = (dir / fs::path(RecorderPath()).filename()).string();
  fs::copy_file(RecorderPath(), program);
  const Text line = program + " " + GetParam().tail;

  ASSERT_EQ(StartAndWait(program, line, kCommandLineVariable), 0);
  const auto recording = Recorded();
  ASSERT_TRUE(recording.has_value());
#ifndef _WIN32
  // "<folder>/my tools/kelbo1.exe" is cut at its blank, so argv[0] is "<folder>/my" and the case's
  // own arguments start at the third place.
  std::vector<Text> expected{(folder_.path() / "my").string(), "tools/kelbo1.exe"};
  expected.insert(expected.end(), GetParam().args.begin(), GetParam().args.end());
  EXPECT_EQ(recording->args, expected);
  // Holds SplitCommandLine to the same result as the hand-written list, since other tests rely on
  // it for their expectations.
  EXPECT_EQ(recording->args, SplitCommandLine(line));
#endif
  // What argv loses on POSIX (runs of blanks, quotes) the whole line still carries.
  ASSERT_TRUE(recording->commandLine.has_value());
  EXPECT_EQ(*recording->commandLine, line);
}

// In "QuotesAndBackslashes", c\"d keeps a plain quote and gives c"d. In e\\"f g" the two
// backslashes become one and the quote opens a quoted stretch, so the blank stays inside: e\f g.
// The four backslashes after h stand before no quote and remain four. In "NoArguments" the line
// ends in a blank, which must not produce an empty argument.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    ::testing::Values(
        LineCase{"PathsWithBlanks",
                 "/home/u/my demos/a b.dem /c:/opt/x y/kelbo1.cfg /h /l",
                 {"/home/u/my", "demos/a", "b.dem", "/c:/opt/x", "y/kelbo1.cfg", "/h", "/l"}},
        LineCase{"ShellCharactersArePlain",
                 "$HOME *.dem a;b `x` 'q' >out |y",
                 {"$HOME", "*.dem", "a;b", "`x`", "'q'", ">out", "|y"}},
        LineCase{"QuotesAndBackslashes",
                 R"("a b" c\"d e\\"f g" h\\\\)",
                 {"a b", R"(c"d)", R"(e\f g)", R"(h\\\\)"}},
        LineCase{"EmptyQuotedArgument", R"(a "" b)", {"a", "", "b"}},
        LineCase{"RunsOfBlanksAndTabs", "my  demo\t.dem  /c:", {"my", "demo", ".dem", "/c:"}},
        LineCase{"NoArguments", "", {}}),
    [](const auto& info) { return Text(info.param.name); });

TEST_F(StartAndWaitTest, InheritsCurrentDirectoryAndEnvironment) {
  TempFolder work("kelbo work dir");
  ScopedCurrentDirectory cwd(work.path());
  // A blank, an equals sign and a backslash in the value: it must arrive whole, not cut at the
  // second "=".
  ScopedVariable probe("KELBO_PROBE_VALUE", "a b=c\\d");
  ScopedVariable gone("KELBO_PROBE_GONE", std::nullopt);

  ASSERT_EQ(StartAndWait(RecorderPath(), RecorderPath()), 0);
  const auto recording = Recorded();
  ASSERT_TRUE(recording.has_value());
  // Compared as paths, so a different separator in the recorded text does not count as a
  // difference.
  EXPECT_EQ(fs::path(recording->currentDirectory), work.path());
  EXPECT_EQ(recording->probeVariables, (std::map<Text, Text>{{"KELBO_PROBE_VALUE", "a b=c\\d"}}));
}

#ifndef _WIN32
TEST_F(StartAndWaitTest, TheLineReplacesOneLeftInTheEnvironment) {
  // Were the new entry merely added beside this one, the child would hold two of the same name and
  // might read the old one.
  ScopedVariable stale("KELBO_COMMAND_LINE", "left over from elsewhere");
  // The two blanks before "run" get lost in argv, so they show that the variable carries the line
  // itself.
  const Text line = RecorderPath() + " this  run";
  ASSERT_EQ(StartAndWait(RecorderPath(), line, kCommandLineVariable), 0);
  const auto recording = Recorded();
  ASSERT_TRUE(recording.has_value());
  EXPECT_EQ(recording->commandLine, line);
}

// The launcher knows no program's variables: it sets the one its caller names, and without a
// name the child gets the environment exactly as inherited.
TEST_F(StartAndWaitTest, SetsOnlyTheVariableItIsToldOf) {
  ScopedVariable absent("KELBO_COMMAND_LINE", std::nullopt);
  ScopedVariable inherited("KELBO_PROBE_LINE", "inherited");
  const Text line = RecorderPath() + " a  b";

  // First start, with no variable named: the probe variable keeps its inherited value and no
  // command-line variable appears.
  ASSERT_EQ(StartAndWait(RecorderPath(), line), 0);
  auto recording = Recorded();
  ASSERT_TRUE(recording.has_value());
  EXPECT_EQ(recording->commandLine, std::nullopt);
  EXPECT_EQ(recording->probeVariables, (std::map<Text, Text>{{"KELBO_PROBE_LINE", "inherited"}}));

  // Second start, naming the probe variable: its value is replaced by the line, while
  // KELBO_COMMAND_LINE still stays absent.
  ASSERT_EQ(StartAndWait(RecorderPath(), line, "KELBO_PROBE_LINE"), 0);
  recording = Recorded();
  ASSERT_TRUE(recording.has_value());
  EXPECT_EQ(recording->commandLine, std::nullopt);
  EXPECT_EQ(recording->probeVariables, (std::map<Text, Text>{{"KELBO_PROBE_LINE", line}}));
}
#endif

#ifdef _WIN32

TEST_F(StartAndWaitTest, PassesInheritableHandles) {
  const Text target = folder_ / "written.txt";
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof(sa);
  // Windows passes on a handle only if it is marked inheritable and the process is created with
  // inheritance switched on; this sets the first, so the test shows the second.
  sa.bInheritHandle = TRUE;
  HANDLE h = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  {
    // An inherited handle has the same value in the child, so its number can be passed as text.
    ScopedVariable write("KELBO_RECORD_WRITE_FD", std::to_string(reinterpret_cast<INT_PTR>(h)));
    EXPECT_EQ(StartAndWait(RecorderPath(), RecorderPath()), 0);
  }
  CloseHandle(h);
  const auto recording = Recorded();
  ASSERT_TRUE(recording.has_value());
  EXPECT_EQ(recording->wroteDescriptor, true);
  EXPECT_EQ(ReadAll(target), "inherited\n");
}

#else

TEST_F(StartAndWaitTest, PassesOpenDescriptorsAndRedirectsNothing) {
  const Text inheritedFile = folder_ / "inherited.txt";
  const Text privateFile = folder_ / "private.txt";
  const int inherited = open(inheritedFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Closed by the system when the new program is loaded, so the child must find it shut; the
  // descriptor above, opened without O_CLOEXEC, must still be open under the same number.
  const int closeOnExec = open(privateFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(inherited, 0);
  ASSERT_GE(closeOnExec, 0);
  {
    ScopedVariable probe("KELBO_RECORD_PROBE_FDS",
                         std::to_string(inherited) + "," + std::to_string(closeOnExec));
    ScopedVariable write("KELBO_RECORD_WRITE_FD", std::to_string(inherited));
    EXPECT_EQ(StartAndWait(RecorderPath(), RecorderPath()), 0);
  }
  close(inherited);
  close(closeOnExec);

  const auto recording = Recorded();
  ASSERT_TRUE(recording.has_value());
  EXPECT_EQ(recording->probedDescriptors,
            (std::map<int, bool>{{inherited, true}, {closeOnExec, false}}));
  EXPECT_EQ(recording->wroteDescriptor, true);
  EXPECT_EQ(ReadAll(inheritedFile), "inherited\n");
  // The very streams of the caller, not copies or pipes: nothing was redirected.
  const std::map<int, Text> streams{{0, testing::DescribeDescriptor(0)},
                                    {1, testing::DescribeDescriptor(1)},
                                    {2, testing::DescribeDescriptor(2)}};
  EXPECT_EQ(recording->standardStreams, streams);
}

// Empty, but needed: an ignored signal would not interrupt a system call, and the default action
// of SIGALRM would end the test program.
void CountAlarm(int) {}

TEST_F(StartAndWaitTest, KeepsWaitingThroughInterruptingSignals) {
  // A handler without SA_RESTART makes every alarm interrupt the wait.
  struct sigaction action {};
  action.sa_handler = CountAlarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  struct sigaction old {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &old), 0);
  // The first pair is the interval and the second the first expiry, both 10000 microseconds, which
  // gives about 30 alarms during the 300 ms sleep. A forked child does not inherit the timer, so
  // the alarms hit the waiting side.
  itimerval every10ms{{0, 10000}, {0, 10000}};
  itimerval stop{};
  ASSERT_EQ(setitimer(ITIMER_REAL, &every10ms, nullptr), 0);

  ScopedVariable sleep("KELBO_RECORD_SLEEP_MS", "300");
  ScopedVariable exit("KELBO_RECORD_EXIT", "7");
  const Text endFile = folder_ / "ended";
  ScopedVariable end("KELBO_RECORD_END_FILE", endFile);
  const auto status = StartAndWait(RecorderPath(), RecorderPath());

  // The timer stops before the old handler returns; an alarm arriving after that could end the
  // test program.
  setitimer(ITIMER_REAL, &stop, nullptr);
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_EQ(status, 7);
  EXPECT_TRUE(fs::exists(endFile)) << "returned before the analyzer had ended";
}

TEST_F(StartAndWaitTest, WaitsForTheEndEvenWhenTheSystemReapsChildren) {
  // With SIGCHLD ignored the status is gone, but the analyzer was started and has ended.
  struct sigaction ignore {};
  // POSIX then keeps no status for ended children: waitpid blocks until they have ended and fails
  // with ECHILD.
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old {};
  ASSERT_EQ(sigaction(SIGCHLD, &ignore, &old), 0);
  ScopedVariable sleep("KELBO_RECORD_SLEEP_MS", "200");
  ScopedVariable marker("KELBO_RECORD_EXIT", "4");
  const Text endFile = folder_ / "ended";
  ScopedVariable end("KELBO_RECORD_END_FILE", endFile);
  const auto status = StartAndWait(RecorderPath(), RecorderPath());
  // Put back before the checks, so later tests can collect their children's statuses again.
  sigaction(SIGCHLD, &old, nullptr);

  // Not nullopt, which would claim that nothing was started, and not 4, which the system has
  // thrown away.
  EXPECT_EQ(status, kStatusUnknown);
  EXPECT_TRUE(fs::exists(endFile)) << "returned before the analyzer had ended";
}

TEST_F(StartAndWaitTest, WaitsForItsOwnChildAlone) {
  // Another child of the caller ends first; it must neither be reaped nor taken for ours.
  Text path = RecorderPath();
  // posix_spawn takes pointers to writable characters, hence the copy of the path in a variable of
  // its own.
  char* argv[] = {path.data(), nullptr};
  ScopedVariable other("KELBO_RECORD_EXIT", "3");
  // Unset for both children, so neither writes a recording; this test judges by statuses alone.
  ScopedVariable noRecord("KELBO_RECORD_FILE", std::nullopt);
  pid_t sibling = 0;
  ASSERT_EQ(posix_spawn(&sibling, path.c_str(), nullptr, nullptr, argv, environ), 0);

  // The sibling took its copy of the environment when it was spawned, so it still ends with 3
  // while the next child ends with 5. The 200 ms sleep lets the sibling end first; a wait for just
  // any child would then return 3.
  ScopedVariable ours("KELBO_RECORD_EXIT", "5");
  ScopedVariable sleep("KELBO_RECORD_SLEEP_MS", "200");
  EXPECT_EQ(StartAndWait(RecorderPath(), RecorderPath()), 5);

  int status = 0;
  // If the launcher had collected the sibling, waitpid would fail here and return -1 instead of
  // its pid.
  ASSERT_EQ(waitpid(sibling, &status, 0), sibling) << "the other child was reaped";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

#endif

}  // namespace
}  // namespace kelbo
