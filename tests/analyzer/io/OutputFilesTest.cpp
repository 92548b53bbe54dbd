#include "analyzer/io/OutputLock.h"
#include "analyzer/io/Paths.h"
#include "analyzer/io/Probes.h"
#include "analyzer/io/StagedFiles.h"
#include "tests/support/TestName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <regex>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>
#endif

namespace kelbo {
namespace {

using namespace io;
namespace fs = std::filesystem;

struct PathCase {
  Text path, folder, name, stem;
};

TEST(Paths, FolderNameAndStem) {
#ifdef _WIN32
  const PathCase cases[] = {
      {"C:\\Demos\\duel1.dem", "C:\\Demos", "duel1.dem", "duel1"},
      {"C:\\duel1.dem", "C:\\", "duel1.dem", "duel1"},
      {"C:\\My Demos\\final 2.qwd", "C:\\My Demos", "final 2.qwd", "final 2"},
      {"D:/mixed/x.y.dm2", "D:/mixed", "x.y.dm2", "x.y"},
      {"D:/mixed\\both/x.dm2", "D:/mixed\\both", "x.dm2", "x"},
      {"D:\\mixed/back.dem", "D:\\mixed", "back.dem", "back"},
      {"plain.dem", "", "plain.dem", "plain"},
  };
#else
  const PathCase cases[] = {
      {"/home/u/demos/duel1.dem", "/home/u/demos", "duel1.dem", "duel1"},
      {"/duel1.dem", "/", "duel1.dem", "duel1"},
      {"/home/u/x /a/y.dem", "/home/u/x /a", "y.dem", "y"},
      {"rel/x.y.dm2", "rel", "x.y.dm2", "x.y"},
      {"plain.dem", "", "plain.dem", "plain"},
      {"/d/.hidden", "/d", ".hidden", ".hidden"},
      {"/d/noext", "/d", "noext", "noext"},
      // A backslash is a character of the name here, not a separator.
      {"/d/back\\slash.dem", "/d", "back\\slash.dem", "back\\slash"},
      {"back\\slash.dem", "", "back\\slash.dem", "back\\slash"},
  };
#endif
  for (const PathCase& c : cases) {
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    EXPECT_EQ(FileStem(c.path), c.stem) << c.path;
  }
}

TEST(Paths, AbsolutePathStartsAtTheRoot) {
  const Text here = fs::current_path().string();
#ifdef _WIN32
  const std::pair<Text, Text> cases[] = {
      {"C:\\a\\b.html", "C:\\a\\b.html"},
      {"b.html", JoinPath(here, "b.html")},
      {"-x.html", JoinPath(here, "-x.html")},
  };
#else
  const std::pair<Text, Text> cases[] = {
      {"/a/b.html", "/a/b.html"},       {"b.html", here + "/b.html"},
      {"-x.html", here + "/-x.html"},   {"https:x.example.html", here + "/https:x.example.html"},
      {"d/b.html", here + "/d/b.html"},
  };
#endif
  for (const auto& [path, whole] : cases) EXPECT_EQ(AbsolutePath(path), whole) << path;
}

TEST(Paths, Join) {
#ifdef _WIN32
  EXPECT_EQ(JoinPath("C:\\Temp", "x.html"), "C:\\Temp\\x.html");
  EXPECT_EQ(JoinPath("C:\\", "x.html"), "C:\\x.html");
#else
  EXPECT_EQ(JoinPath("/tmp", "x.html"), "/tmp/x.html");
  EXPECT_EQ(JoinPath("/", "x.html"), "/x.html");
#endif
  EXPECT_EQ(JoinPath("", "x.html"), "x.html");
}

#ifndef _WIN32
TEST(TempFolderTest, FollowsTmpdirWithoutTrailingSlash) {
  const char* old = std::getenv("TMPDIR");
  const Text saved = old ? old : "";
  setenv("TMPDIR", "/var/tmp/kelbo//", 1);
  EXPECT_EQ(TempFolder(), "/var/tmp/kelbo");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(TempFolder(), "/tmp");
  unsetenv("TMPDIR");
  EXPECT_EQ(TempFolder(), "/tmp");
  if (old) setenv("TMPDIR", saved.c_str(), 1);
}
#endif

class StagedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("kelbo-staged-" + Text(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<Text> Listing() const {
    std::vector<Text> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static Text Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  Text At(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(StagedFilesTest, CommitPutsEveryFileInPlaceAndNothingElse) {
  std::ofstream(dir_ / "a.html") << "old";
  {
    StagedFiles files;
    files.Add(At("a.html"), "<p>new</p>");
    files.Add(At("a.log"), "line\n");
    // Nothing is visible under the real names before the commit.
    EXPECT_EQ(Contents(dir_ / "a.html"), "old");
    EXPECT_FALSE(fs::exists(dir_ / "a.log"));
    files.Commit();
  }
  EXPECT_EQ(Listing(), (std::vector<Text>{"a.html", "a.log"}));
  EXPECT_EQ(Contents(dir_ / "a.html"), "<p>new</p>");
  EXPECT_EQ(Contents(dir_ / "a.log"), "line\n");
}

#ifdef __linux__
// The files a commit replaces are held until it is done: all are let go by then, whether it
// went through or failed halfway.
TEST_F(StagedFilesTest, ReplacedFilesAreLetGoOnceTheCommitIsDone) {
  const auto open = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  for (const bool fails : {false, true}) {
    for (const char* name : {"a.html", "a.log", "a.json"}) std::ofstream(dir_ / name) << "old";
    const auto before = open();
    {
      StagedFiles files;
      files.Add(At("a.html"), "new");
      files.Add(At("a.log"), "new");
      files.Add(At("a.json"), "new");
      if (fails) {
        for (const Text& name : Listing()) {
          if (name.starts_with(".a.json.")) fs::remove(dir_ / name);
        }
        EXPECT_THROW(files.Commit(), std::runtime_error);
      } else {
        files.Commit();
      }
      EXPECT_EQ(open(), before) << (fails ? "failed" : "went through");
    }
    EXPECT_EQ(Contents(dir_ / "a.log"), fails ? "old" : "new");
    EXPECT_EQ(Contents(dir_ / "a.json"), fails ? "old" : "new");
  }
}
#endif

#ifndef _WIN32
// A result name that fits stays usable: its temporary is cut short to fit as well. (Windows'
// narrow calls take paths of at most 260 characters, so a name that long fits nowhere there.)
TEST_F(StagedFilesTest, EveryNameThatFitsCanBeStaged) {
  for (const std::size_t stem : {200u, 233u, 240u, 250u}) {
    const Text name = Text(stem, 'n') + ".html";
    {
      StagedFiles files;
      files.Add(At(name.c_str()), "page");
      for (const Text& staged : Listing()) {
        EXPECT_LE(staged.size(), 255u) << stem;
        EXPECT_TRUE(staged.starts_with(".nnn")) << staged;
        EXPECT_NE(staged.find(".kelbo-tmp-"), Text::npos) << staged;
      }
      files.Commit();
    }
    EXPECT_EQ(Listing(), std::vector<Text>{name}) << stem;
    EXPECT_EQ(Contents(dir_ / name), "page");
    fs::remove(dir_ / name);
  }
}

// Another user's file in a sticky folder cannot be replaced: found before the first rename,
// so the page this user could replace stays the old one too. Run as another user than the
// folder's and the log's, which only the superuser can arrange.
TEST_F(StagedFilesTest, AFileThatCannotBeReplacedStopsTheCommitBeforeAnyRename) {
  if (geteuid() != 0) GTEST_SKIP() << "needs to run as root to act as two users";
  constexpr uid_t kOther = 65534;
  std::ofstream(dir_ / "a.html") << "old";
  std::ofstream(dir_ / "a.log") << "old log";
  ASSERT_EQ(chown((dir_ / "a.html").c_str(), kOther, kOther), 0);
  fs::permissions(dir_, fs::perms::all | fs::perms::sticky_bit);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 2;
    if (setgid(kOther) == 0 && setuid(kOther) == 0) {
      try {
        StagedFiles files;
        files.Add(At("a.html"), "new");
        files.Add(At("a.log"), "new");
        files.Commit();
        code = 1;
      } catch (const std::runtime_error& e) {
        const Text said = e.what();
        code = said.find("cannot replace " + At("a.log")) != Text::npos &&
                       said.find("no result file was written") != Text::npos
                   ? 0
                   : 3;
      }
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the commit went through, 3: another message";
  EXPECT_EQ(Contents(dir_ / "a.html"), "old");
  EXPECT_EQ(Contents(dir_ / "a.log"), "old log");
  EXPECT_EQ(Listing(), (std::vector<Text>{"a.html", "a.log"}));
}
#endif

// Runs that write one set of outputs take turns; other sets are free meanwhile, and the lock
// leaves no file behind.
TEST_F(StagedFilesTest, OneRunAtATimeWritesASetOfOutputs) {
  const Text folder = dir_.string();
  {
    const OutputLock first(folder, "final");
    ASSERT_TRUE(first.Held());
    EXPECT_FALSE(OutputLock(folder, "final", OutputLock::Wait::No).Held());
    EXPECT_TRUE(OutputLock(folder, "final2", OutputLock::Wait::No).Held());
    EXPECT_TRUE(OutputLock(folder, "fina", OutputLock::Wait::No).Held());
  }
  EXPECT_TRUE(OutputLock(folder, "final", OutputLock::Wait::No).Held());
  EXPECT_TRUE(Listing().empty());
  const Text longest(250, 's');
  EXPECT_LE(fs::path(OutputLockPath(folder, longest)).filename().string().size(), 255u);
#ifndef _WIN32
  // A stem as long as a name can be still has a lock that fits beside it. (Windows' narrow
  // calls take no path that long.)
  EXPECT_TRUE(OutputLock(folder, longest, OutputLock::Wait::No).Held());
#endif
}

#ifndef _WIN32
// A run that is killed lets go of its lock with it.
TEST_F(StagedFilesTest, AKilledRunLetsGoOfItsLock) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const OutputLock lock(dir_.string(), "final");
    const char held = lock.Held() ? 'y' : 'n';
    if (write(ready[1], &held, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  EXPECT_EQ(held, 'y');
  EXPECT_FALSE(OutputLock(dir_.string(), "final", OutputLock::Wait::No).Held());
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(OutputLock(dir_.string(), "final", OutputLock::Wait::No).Held());
}
#endif

TEST_F(StagedFilesTest, WithoutCommitNothingIsLeft) {
  {
    StagedFiles files;
    files.Add(At("a.html"), "x");
  }
  EXPECT_TRUE(Listing().empty());
}

TEST_F(StagedFilesTest, AFileThatCannotBeStagedLeavesNothing) {
  {
    StagedFiles files;
    files.Add(At("a.html"), "x");
    EXPECT_THROW(files.Add((dir_ / "missing" / "a.log").string(), "y"), std::runtime_error);
  }
  EXPECT_TRUE(Listing().empty());
}

TEST_F(StagedFilesTest, AFailedRenameTakesBackTheFilesAlreadyInPlace) {
  fs::create_directory(dir_ / "a.log");  // stands where the second file should go
  {
    StagedFiles files;
    files.Add(At("a.html"), "x");
    files.Add(At("a.log"), "y");
    EXPECT_THROW(files.Commit(), std::runtime_error);
  }
  EXPECT_EQ(Listing(), std::vector<Text>{"a.log"});
  EXPECT_TRUE(fs::is_directory(dir_ / "a.log"));
}

// Written through a stream: many small pieces, well past one buffer's worth, arrive whole and
// in order; a writer that fails halfway leaves the old file and no temporary, its error passed on.
TEST_F(StagedFilesTest, StreamedContentsArriveWholeOrNotAtAll) {
  std::ofstream(dir_ / "a.json") << "old";
  Text expected;
  for (int i = 0; i < 40000; ++i) expected += std::to_string(i) + "\n";
  {
    StagedFiles files;
    files.Add(At("a.log"), [](std::ostream& out) {
      for (int i = 0; i < 40000; ++i) out << i << "\n";
    });
    EXPECT_THROW(files.Add(At("a.json"),
                           [](std::ostream& out) {
                             out << Text(100000, 'x');
                             throw std::logic_error("template broken");
                           }),
                 std::logic_error);
  }
  EXPECT_EQ(Listing(), std::vector<Text>{"a.json"});
  EXPECT_EQ(Contents(dir_ / "a.json"), "old");
  {
    StagedFiles files;
    files.Add(At("a.log"), [](std::ostream& out) {
      for (int i = 0; i < 40000; ++i) out << i << "\n";
    });
    files.Commit();
  }
  EXPECT_EQ(Contents(dir_ / "a.log"), expected);
}

// Files staged together are written at once, each by a thread of its own, and each comes out
// as it would written alone; none shows under its name before the commit.
TEST_F(StagedFilesTest, StagedTogetherTheyAreWrittenSideBySideAndArriveWhole) {
  constexpr int kFiles = 5;
  // Small pieces and large blocks in turn: what is gathered goes out before each block.
  const auto contents = [](int f, std::ostream& out) {
    for (int i = 0; i < 30000; ++i) {
      out << f << ':' << i << '\n';
      if (i % 5000 == 0) out << Text(static_cast<std::size_t>(20000 + 7 * i), 'a' + f);
    }
  };
  std::mutex guard;
  std::condition_variable arrived;
  int started = 0;
  bool sideBySide = true;
  std::vector<StagedFiles::Output> outputs;
  for (int f = 0; f < kFiles; ++f) {
    outputs.push_back(
        {At(("f" + std::to_string(f) + ".txt").c_str()), [&, f](std::ostream& out) {
           // Only writers that run at the same time all get past here in time.
           std::unique_lock<std::mutex> lock(guard);
           ++started;
           arrived.notify_all();
           if (!arrived.wait_for(lock, std::chrono::seconds(30), [&] { return started == kFiles; }))
             sideBySide = false;
           lock.unlock();
           contents(f, out);
         }});
  }
  {
    StagedFiles files;
    files.AddTogether(outputs);
    for (const StagedFiles::Output& o : outputs) EXPECT_FALSE(fs::exists(o.path)) << o.path;
    files.Commit();
  }
  EXPECT_TRUE(sideBySide);
  EXPECT_EQ(Listing().size(), static_cast<std::size_t>(kFiles));
  for (int f = 0; f < kFiles; ++f) {
    std::ostringstream alone;
    contents(f, alone);
    // Compared whole rather than shown: a megabyte apart would take a while to print.
    const Text written = Contents(outputs[static_cast<std::size_t>(f)].path);
    EXPECT_TRUE(written == alone.str())
        << "file " << f << ": " << written.size() << " bytes, " << alone.str().size() << " alone";
  }
}

struct TogetherFailure {
  const char* name;
  // Each file's writer: "" writes it, "logic" or "runtime" throws that error after writing a
  // little; a name in "missing/" cannot be created at all.
  std::vector<std::pair<Text, Text>> staged;
  bool logic;              // which error comes out
  std::vector<Text> said;  // parts of its message
};

void PrintTo(const TogetherFailure& c, std::ostream* os) { *os << c.name; }

class TogetherFailureTest : public StagedFilesTest,
                            public ::testing::WithParamInterface<TogetherFailure> {};

// However many of the files staged together fail, and in whatever order in time, the error is
// the first one's in the order given, and nothing is left but the old files as they were.
TEST_P(TogetherFailureTest, LeavesTheOldFilesAndTellsTheFirstFailure) {
  const TogetherFailure& c = GetParam();
  std::ofstream(dir_ / "a.html") << "old";
  std::ofstream(dir_ / "a.log") << "old log";
  // The first to fail in the order given fails last in time (unless the others keep it
  // waiting too long, which only writers one after the other would).
  std::atomic<int> failedSoFar = 0;
  std::size_t first = c.staged.size();
  int failing = 0;
  for (std::size_t i = 0; i < c.staged.size(); ++i) {
    if (c.staged[i].second.empty()) continue;
    first = std::min(first, i);
    ++failing;
  }
  std::vector<StagedFiles::Output> outputs;
  for (std::size_t i = 0; i < c.staged.size(); ++i) {
    const Text failure = c.staged[i].second;
    outputs.push_back(
        {At(c.staged[i].first.c_str()), [&, i, failure](std::ostream& out) {
           out << Text(100000, 'n');
           if (failure.empty()) return;
           if (i == first) {
             const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             while (failedSoFar < failing - 1 && std::chrono::steady_clock::now() < until)
               std::this_thread::yield();
           } else {
             ++failedSoFar;
           }
           if (failure == "logic") throw std::logic_error("broken " + failure);
           throw std::runtime_error("broken " + failure);
         }});
  }
  Text message;
  bool logic = false;
  {
    StagedFiles files;
    try {
      files.AddTogether(outputs);
      ADD_FAILURE() << "every file was staged";
    } catch (const std::logic_error& e) {
      logic = true;
      message = e.what();
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
  }
  EXPECT_EQ(logic, c.logic) << message;
  for (const Text& part : c.said) {
    EXPECT_NE(message.find(part), Text::npos) << "missing \"" << part << "\" in: " << message;
  }
  EXPECT_EQ(Listing(), (std::vector<Text>{"a.html", "a.log"}));
  EXPECT_EQ(Contents(dir_ / "a.html"), "old");
  EXPECT_EQ(Contents(dir_ / "a.log"), "old log");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TogetherFailureTest,
    ::testing::Values(
        TogetherFailure{"a writer throws among others",
                        {{"a.html", ""}, {"a.log", "logic"}, {"a.json", ""}},
                        true,
                        {"broken logic"}},
        TogetherFailure{"two throw and the first in order is told",
                        {{"a.html", ""}, {"a.log", "runtime"}, {"a.json", "logic"}, {"a.txt", ""}},
                        false,
                        {"broken runtime"}},
        TogetherFailure{"one cannot be created",
                        {{"a.html", ""}, {"missing/a.log", ""}, {"a.json", "logic"}},
                        false,
                        {"cannot create", "a.log", "no result file was written"}}),
    [](const ::testing::TestParamInfo<TogetherFailure>& info) {
      return kelbo::testing::TestName(info.param.name);
    });

// A result file goes first under a hidden name of our own shape, in the folder it is for.
TEST_F(StagedFilesTest, StagesUnderAHiddenNameNoUserFileHas) {
  StagedFiles files;
  files.Add(At("a.html"), "x");
  const std::vector<Text> listing = Listing();
  ASSERT_EQ(listing.size(), 1u);
  EXPECT_TRUE(std::regex_match(listing[0], std::regex(R"(\.a\.html\.kelbo-tmp-[A-Za-z0-9]{6})")))
      << listing[0];
}

// What a killed run left is cleared by the next one writing there: our exact shape, old
// enough that no live run can own it, and nothing else.
TEST_F(StagedFilesTest, ClearsOnlyItsOwnStaleTemporaries) {
  const auto put = [this](const char* name, bool old) {
    std::ofstream(dir_ / name) << "x";
    if (old)
      fs::last_write_time(dir_ / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  put(".a.html.kelbo-tmp-Ab3dE9", true);   // ours, left by a killed run
  put(".a.log.kelbo-tmp-000000", true);    // ours too
  put(".a.html.kelbo-tmp-Zz9yX8", false);  // a run writing right now
  const std::vector<Text> others = {
      "a.html.kelbo-tmp-Ab3dE9",    // not hidden
      ".a.html.kelbo-tmp-Ab3dE",    // five characters
      ".a.html.kelbo-tmp-Ab3dE90",  // seven
      ".a.html.kelbo-tmp-Ab-dE9",   // not a letter or digit
      ".kelbo-tmp-Ab3dE9",          // no name in front
      "a.html.Ab3dE9",              // what a user's own tool might leave
  };
  for (const Text& name : others) put(name.c_str(), true);
  // A folder of that shape is no file of ours, whatever its age (where its time can be set).
  fs::create_directory(dir_ / ".b.html.kelbo-tmp-Ab3dE9");
  std::error_code ignored;
  fs::last_write_time(dir_ / ".b.html.kelbo-tmp-Ab3dE9",
                      fs::file_time_type::clock::now() - std::chrono::hours(1), ignored);

  {
    StagedFiles files;
    files.Add(At("x.log"), "y");
    files.Commit();
  }
  std::vector<Text> expected = others;
  expected.push_back(".a.html.kelbo-tmp-Zz9yX8");
  expected.push_back(".b.html.kelbo-tmp-Ab3dE9");
  expected.push_back("x.log");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(), expected);
}

struct CommitFailure {
  const char* name;
  std::map<Text, Text> before;  // file name -> contents; "/" for a folder
  std::vector<Text> staged;     // each gets "new " + its name as contents
  const char* lostTemporaryOf;  // whose staged file vanishes before the commit, if any
  std::map<Text, Text> after;   // what the folder holds afterwards
  std::vector<Text> said;       // parts of the error message
};

void PrintTo(const CommitFailure& c, std::ostream* os) { *os << c.name; }

class CommitFailureTest : public StagedFilesTest,
                          public ::testing::WithParamInterface<CommitFailure> {};

// A failed commit never takes an old file with it, and its message says what was replaced.
TEST_P(CommitFailureTest, KeepsOldFilesAndSaysWhatChanged) {
  const CommitFailure& c = GetParam();
  for (const auto& [name, contents] : c.before) {
    if (contents == "/") {
      fs::create_directory(dir_ / name);
    } else {
      std::ofstream(dir_ / name) << contents;
    }
  }
  Text message;
  {
    StagedFiles files;
    for (const Text& name : c.staged) files.Add(At(name.c_str()), "new " + name);
    if (c.lostTemporaryOf) {
      for (const Text& name : Listing()) {
        if (name.starts_with("." + Text(c.lostTemporaryOf) + ".kelbo-tmp-"))
          fs::remove(dir_ / name);
      }
    }
    try {
      files.Commit();
      ADD_FAILURE() << "the commit went through";
    } catch (const std::runtime_error& e) {
      message = e.what();
    }
  }
  std::map<Text, Text> after;
  for (const Text& name : Listing()) {
    after[name] = fs::is_directory(dir_ / name) ? "/" : Contents(dir_ / name);
  }
  EXPECT_EQ(after, c.after);
  for (const Text& part : c.said) {
    EXPECT_NE(message.find(part), Text::npos) << "missing \"" << part << "\" in: " << message;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommitFailureTest,
    ::testing::Values(CommitFailure{"a folder in the way of one, an old page beside it",
                                    {{"a.html", "old"}, {"a.log", "/"}},
                                    {"a.html", "a.log"},
                                    nullptr,
                                    {{"a.html", "old"}, {"a.log", "/"}},
                                    {"a.log", "no result file was written"}},
                      CommitFailure{"a new name fails before anything old is touched",
                                    {{"a.html", "old"}},
                                    {"a.html", "a.log", "a.txt"},
                                    "a.txt",
                                    {{"a.html", "old"}},
                                    {"cannot create", "a.txt", "no result file was written"}},
                      CommitFailure{"a later replacement that cannot go through replaces none",
                                    {{"a.html", "old"}, {"a.log", "old log"}},
                                    {"a.txt", "a.html", "a.log"},
                                    "a.log",
                                    {{"a.html", "old"}, {"a.log", "old log"}},
                                    {"cannot replace", "a.log", "no result file was written"}}),
    [](const ::testing::TestParamInfo<CommitFailure>& info) {
      return kelbo::testing::TestName(info.param.name);
    });

struct SameFileCase {
  const char* name;
  Text spelling;  // of the other path, relative to the test folder; "@" stands for the folder
  bool same;
};

void PrintTo(const SameFileCase& c, std::ostream* os) { *os << c.name; }

class SameFileTest : public StagedFilesTest, public ::testing::WithParamInterface<SameFileCase> {};

// Whether writing to a path would replace the demo, however the two are spelt.
TEST_P(SameFileTest, ToldByIdentityNotByText) {
  std::ofstream(dir_ / "demo.html") << "demo";
  std::ofstream(dir_ / "copy.html") << "demo";
  fs::create_directory(dir_ / "sub");
  fs::create_hard_link(dir_ / "demo.html", dir_ / "hard.html");
#ifndef _WIN32
  fs::create_symlink(dir_ / "demo.html", dir_ / "soft.html");
  fs::create_directory_symlink(dir_, dir_ / "sub" / "up");
#endif
  Text other = GetParam().spelling;
  const std::size_t at = other.find('@');
  if (at != Text::npos) other.replace(at, 1, dir_.string());
  EXPECT_EQ(SameFile(At("demo.html"), other), GetParam().same) << other;
  EXPECT_EQ(SameFile(other, At("demo.html")), GetParam().same) << other;
}

#ifdef _WIN32
#define SEP "\\"
#else
#define SEP "/"
#endif

std::vector<SameFileCase> SameFileCases() {
  std::vector<SameFileCase> cases = {
      {"itself", "@" SEP "demo.html", true},
      {"through a dot folder", "@" SEP "." SEP "demo.html", true},
      {"through a doubled separator", "@" SEP SEP "demo.html", true},
      {"through the parent", "@" SEP "sub" SEP ".." SEP "demo.html", true},
      {"a hard link", "@" SEP "hard.html", true},
      {"a copy", "@" SEP "copy.html", false},
      {"a missing file", "@" SEP "demo.log", false},
      {"the folder", "@", false},
      {"nothing", "", false},
  };
#ifdef _WIN32
  cases.push_back({"in other letter case", "@" SEP "DEMO.HTML", true});
#else
  cases.push_back({"a symbolic link", "@" SEP "soft.html", true});
  cases.push_back({"through a linked folder", "@" SEP "sub" SEP "up" SEP "demo.html", true});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, SameFileTest, ::testing::ValuesIn(SameFileCases()),
                         [](const ::testing::TestParamInfo<SameFileCase>& info) {
                           return kelbo::testing::TestName(info.param.name);
                         });

TEST_F(StagedFilesTest, ExistenceProbes) {
  std::ofstream(dir_ / "f") << "x";
  EXPECT_TRUE(IsRegularFile(At("f")));
  EXPECT_TRUE(PathExists(At("f")));
  EXPECT_FALSE(IsRegularFile(dir_.string()));
  EXPECT_TRUE(PathExists(dir_.string()));
  EXPECT_FALSE(PathExists(At("nothing")));
  EXPECT_FALSE(IsRegularFile(""));
  EXPECT_TRUE(IsFolder(dir_.string()));
  EXPECT_FALSE(IsFolder(At("f")));
  EXPECT_FALSE(IsFolder(At("nothing")));
  EXPECT_FALSE(IsFolder(""));
}

}  // namespace
}  // namespace kelbo
