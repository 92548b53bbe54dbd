// The settings in the hive file when the file, its folder or its writers go wrong: what the
// user is told, that nothing of theirs is overwritten, and that no run starts from settings
// someone else could have chosen.
#include "core/AnalysisRun.h"
#include "platform/Hive.h"
#include "platform/Registry.h"
#include "settings/Settings.h"
#include "tests/platform/RegistryFixture.h"
#include "tests/support/TestName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelbo {
namespace {

using testing::kRegSz;
using testing::ReadHiveText;
using testing::Sz;
using testing::TestHiveFile;
using testing::TestSettingsFolder;

constexpr const char* kKey = "Software\\Kelbo Dravlon";
// Differs from 65534, the owner named in the chown advice, and from root. The expected messages
// spell it out as "uid 65533", so the number and those texts have to change together.
constexpr uid_t kAnotherUser = 65533;

// Drops the last component of the settings folder: "/tmp/t/kelbo" gives "/tmp/t". Cases put their
// extra files here, beside the settings folder and not in it.
Text TestRoot() { return TestSettingsFolder().substr(0, TestSettingsFolder().rfind('/')); }

// A search that may start no later than position 0 can match only at the beginning, so the rest of
// the text is not scanned.
bool StartsWith(const Text& text, const Text& prefix) { return text.rfind(prefix, 0) == 0; }

struct FaultCase {
  // Becomes part of the test's name through TestName, and gtest rejects two cases of a suite with
  // the same name, so labels must stay distinct.
  const char* label;
  // Spoils the settings once the ordinary user owns them; gives a complaint when it cannot.
  std::function<Text()> spoil;
  // The path the messages name, and what they say of it.
  std::function<Text()> culprit;
  // Must follow the path and ": " directly. It may be just the beginning of what is said there, as
  // "line " is for the hive that cannot be parsed.
  Text reason;
  // Said after the reason, when not empty; {} stands for the path.
  Text fix;
  // Loading reads the file without the writers' lock, so a spoilt lock leaves it working.
  bool loadFails = true;
  // Set where the spoiling needs chown to a foreign uid, which an ordinary user may not do;
  // without root the case is skipped.
  bool needsRoot = false;
};

// gtest finds this by its name and the argument's namespace, and prints the label when a case
// fails in place of the bytes of the struct.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

// Turns a failed system call into a complaint instead of an assertion, because a spoil function
// reports through its result. The closing "; " lets several complaints stand in one text.
Text Check(bool ok, const char* what) { return ok ? Text() : Text(what) + " failed; "; }

// Functions and not texts, so that the path is asked for when a case runs rather than when the
// table is built.
const auto kFolder = [] { return TestSettingsFolder(); };
const auto kHive = [] { return TestHiveFile(); };

// Each row gives the label, how to spoil the settings, the path to be blamed, the reason and the
// advice. The two flags at the end keep their defaults unless a row sets them.
std::vector<FaultCase> FaultCases() {
  const Text othersMayWrite = "other users may write to it and so change what is stored in it";
  const Text chmodFix = "fix it with chmod go-w '{}'";
  const Text chownFix = "have it made yours with chown 65534 '{}'";
  return {
      {"the hive is a folder",
       [] {
         // mkdir fails on a name that exists, so the hive file has to go first.
         return Check(
             unlink(TestHiveFile().c_str()) == 0 && mkdir(TestHiveFile().c_str(), 0700) == 0,
             "mkdir");
       },
       kHive, "Is a directory", ""},
      {"the settings folder is a file",
       [] {
         // The folder must be gone before a file can take its name; the stream then creates that
         // file, and the check confirms that it did.
         std::filesystem::remove_all(TestSettingsFolder());
         std::ofstream(TestSettingsFolder()) << "REGEDIT4\n";
         return Check(std::filesystem::is_regular_file(TestSettingsFolder()), "making a file");
       },
       kFolder, "Not a directory", ""},
      {"others may write the settings folder",
       [] { return Check(chmod(TestSettingsFolder().c_str(), 0777) == 0, "chmod"); }, kFolder,
       othersMayWrite, chmodFix},
      {"the group may write the settings folder",
       [] { return Check(chmod(TestSettingsFolder().c_str(), 0770) == 0, "chmod"); }, kFolder,
       othersMayWrite, chmodFix},
      {"others may write the hive",
       [] { return Check(chmod(TestHiveFile().c_str(), 0666) == 0, "chmod"); }, kHive,
       othersMayWrite, chmodFix},
      {"the group may write the hive",
       [] { return Check(chmod(TestHiveFile().c_str(), 0620) == 0, "chmod"); }, kHive,
       othersMayWrite, chmodFix},
      {"another user owns the settings folder",
       [] {
         // Mode 0755 gives neither group nor others a write bit, so the owner is the one thing
         // left to complain of, while other users can still look inside.
         return Check(chown(TestSettingsFolder().c_str(), kAnotherUser, kAnotherUser) == 0 &&
                          chmod(TestSettingsFolder().c_str(), 0755) == 0,
                      "chown");
       },
       kFolder, "owned by another user (uid 65533)", chownFix, true, true},
      {"another user owns the hive",
       [] {
         // With 0644 the hive stays readable and has no write bit for group or others, so the
         // refusal has to come from its owner.
         return Check(chown(TestHiveFile().c_str(), kAnotherUser, kAnotherUser) == 0 &&
                          chmod(TestHiveFile().c_str(), 0644) == 0,
                      "chown");
       },
       kHive, "owned by another user (uid 65533)", chownFix, true, true},
      {"the hive links into a folder others may write",
       [] {
         // The umask trims the mode given to mkdir, hence the separate chmod to get exactly 0777.
         // The link's target is resolved from the folder holding the link, so "../open/kelbo.reg"
         // leads to TestRoot() + "/open". The message must blame that folder, not the link.
         const Text open = TestRoot() + "/open";
         return Check(mkdir(open.c_str(), 0700) == 0 && chmod(open.c_str(), 0777) == 0 &&
                          rename(TestHiveFile().c_str(), (open + "/kelbo.reg").c_str()) == 0 &&
                          symlink("../open/kelbo.reg", TestHiveFile().c_str()) == 0,
                      "linking");
       },
       [] { return TestRoot() + "/open"; }, othersMayWrite, chmodFix},
      {"the hive is larger than any settings file",
       [] {
         // 64 << 20 is 67108864, and one more byte gives the 67108865 in the expected message.
         // truncate extends the file without writing data, so the case stays quick.
         return Check(truncate(TestHiveFile().c_str(), (off_t{64} << 20) + 1) == 0, "truncate");
       },
       kHive, "larger than 64 MiB (67108865 bytes)", "it was left as it is"},
      {"the hive cannot be parsed",
       [] {
         // The value has no quotes. The expected reason stops at "line ", so the test does not
         // depend on how many lines the hive had before.
         std::ofstream(TestHiveFile(), std::ios::app) << "\"Kelbo Path\"=oops\n";
         return Text();
       },
       kHive, "line ", "it was left as it is"},
      {"the lock is a link",
       [] {
         // The target "taken" does not exist. Opening the lock through the link with leave to
         // create would make it, which the last check of the test looks for.
         return Check(
             symlink((TestRoot() + "/taken").c_str(), (TestHiveFile() + ".lock").c_str()) == 0,
             "symlink");
       },
       [] { return TestHiveFile() + ".lock"; }, "a symbolic link, which the lock file must not be",
       "remove it", false},
  };
}

class SettingsFaultTest : public testing::RegistryTest,
                          public ::testing::WithParamInterface<FaultCase> {};

// Loading and storing both refuse, naming the path, the reason and, where there is one, the fix;
// a run stops before anything starts; and nothing is written.
TEST_P(SettingsFaultTest, IsRefusedClearlyAndChangesNothing) {
  const FaultCase& c = GetParam();
  if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  // The pair that has to survive. It is stored before the spoiling, which is handed to
  // RunAsOrdinaryUser together with the checks.
  Store(kKey, {{"Kelbo Config File", kRegSz, Sz("/old/kelbo1.cfg")},
               {"Kelbo Path", kRegSz, Sz("/old/kelbo1.exe")}});
  const Text complaint = testing::RunAsOrdinaryUser(
      [&c]() -> Text {
        Text problems;
        const Text culprit = c.culprit();
        Text fix = c.fix;
        // Advice without "{}" is left as it stands; otherwise the first "{}" becomes the path, as
        // in chmod go-w '/tmp/t/kelbo'.
        if (const auto at = fix.find("{}"); at != Text::npos) fix.replace(at, 2, culprit);
        // The advice is searched for from where the path and reason were found, so it cannot come
        // before them. Empty advice is found at once and so asks for nothing.
        const auto describes = [&](const Text& said) {
          const std::size_t at = said.find(culprit + ": " + c.reason);
          return at != Text::npos && said.find(fix, at) != Text::npos;
        };
        // The spoilt hive, as it is before and must be after.
        const auto fingerprint = [] {
          // lstat looks at a link itself, so replacing the link by a file would show. The inode
          // number betrays a file renamed over the old one, the size and time a rewrite in place.
          // Where the settings folder is a file there is nothing to look at, and "none" must stay
          // "none".
          struct stat st {};
          if (lstat(TestHiveFile().c_str(), &st) != 0) return Text("none");
          return std::to_string(st.st_ino) + " " + std::to_string(st.st_mode) + " " +
                 std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                 std::to_string(st.st_mtim.tv_nsec);
        };
        const Text before = fingerprint();
        // A run: the settings are loaded first, and nothing starts when that fails.
        AnalysisRequest request;
        request.options.SetOpenDialog1FileName("/demos/a.dem");
        int showings = 0;
        int starts = 0;
        RunPorts ports;
        ports.ShowSelectAFile = [] {};
        // The window should not appear at all. If it does, the third showing returns false, so a
        // loop that keeps asking comes to an end and the count is reported.
        ports.LoadSettings = [&showings](Text& path, Text& config) {
          return LoadSettings(path, config, [&showings] { return ++showings < 3; });
        };
        // Stands in for the program: it counts the start and reports exit code 0, so no process is
        // launched.
        ports.StartAndWait = [&starts](const Text&, const Text&) -> std::optional<std::int32_t> {
          ++starts;
          return 0;
        };
        try {
          request.SpeedButton1Click(ports);
          if (c.loadFails) problems += "the run went on; ";
        } catch (const std::exception& e) {
          if (!c.loadFails) problems += Text("loading raised: ") + e.what() + "; ";
          if (!describes(e.what())) problems += Text("loading said: ") + e.what() + "; ";
        }
        // Loading fills the path through a reference, so a refusal must also leave AnalyzerPath
        // empty, not merely prevent the start.
        if (c.loadFails && (starts != 0 || !request.AnalyzerPath.empty())) {
          problems += "a program was started or taken; ";
        }
        if (showings != 0) problems += "the configuration window was shown; ";

        try {
          StoreSettings("/new/kelbo1.exe", "/new/kelbo1.cfg");
          problems += "storing succeeded; ";
        } catch (const ERegistryException& e) {
          const Text said = e.what();
          // The configuration file is the first value written, so it is the one named whatever the
          // fault is. Storing must fail even in the lock case, where loading works.
          if (!StartsWith(said, "Failed to set data for 'Kelbo Config File': ") ||
              !describes(said)) {
            problems += "storing said: " + said + "; ";
          }
        }
        if (fingerprint() != before) problems += "the hive was changed; ";
        return problems;
      },
      c.spoil);
  EXPECT_EQ(complaint, "");
  // What was there is still there.
  struct stat st {};
  // stat follows links, so the linked hive is checked through its target. The folder in place of
  // the hive is no regular file, the file in place of the folder makes stat fail, and the size
  // limit keeps the 64 MiB case from being read.
  if (stat(TestHiveFile().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size < 4096) {
    EXPECT_NE(ReadHiveText().find("\"Kelbo Path\"=\"/old/kelbo1.exe\""), Text::npos);
  }
  EXPECT_NE(access((TestRoot() + "/taken").c_str(), F_OK), 0) << "the lock's link was followed";
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsFaultTest, ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) {
                           // gtest takes only letters, digits and underscores in a test name, so
                           // the labels with their blanks have to be converted.
                           return kelbo::testing::TestName(info.param.label);
                         });

class SettingsFileTest : public testing::RegistryTest {};

// A store killed at any point leaves the two settings of one choice, never the configuration
// file of one folder beside the program of another.
TEST_F(SettingsFileTest, AStoreKilledAnywhereLeavesAMatchingPair) {
  constexpr int kRounds = 300;
  // The fixed seed repeats the same delays in every run, though where a kill lands still depends
  // on scheduling.
  std::mt19937 random(20261222);
  for (int round = 0; round < kRounds; ++round) {
    // The child sends one byte after its first complete store, so the parent does not kill it
    // before there is a pair to read.
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(started[0]);
      // Ends only by the kill. Each store uses a folder of its own, such as "/opt/kelbo 7-2" for
      // the third store of round 7, so values from two different stores cannot pass for a pair.
      for (int i = 0;; ++i) {
        const Text program =
            "/opt/kelbo " + std::to_string(round) + "-" + std::to_string(i) + "/kelbo1.exe";
        StoreSettings(program, MakeConfigFileName(program));
        if (i == 0) {
          const ssize_t ignored = write(started[1], "s", 1);
          (void)ignored;
        }
      }
    }
    // While the parent holds this end open, read would wait forever for a child that died before
    // writing; once it is closed, read returns 0 and the assertion fails.
    close(started[1]);
    char c = 0;
    ASSERT_EQ(read(started[0], &c, 1), 1) << "the storing child died in round " << round;
    close(started[0]);
    // Somewhere within the next few stores.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting until the child is gone means that it cannot write while the hive is read below.
    waitpid(child, &status, 0);
    // Death by SIGKILL shows that the child was still storing. An exit or another signal means
    // that it failed by itself.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the storing child stopped by itself in round " << round;

    const Text text = ReadHiveText();
    hive::Hive h;
    // A hive cut off in the middle of a write would fail to parse here.
    ASSERT_NO_THROW(h = hive::ParseHive(text)) << "round " << round << ":\n" << text;
    const hive::Key* key = h.Find(kKey);
    ASSERT_NE(key, nullptr) << "round " << round;
    const hive::Value* program = key->Find("Kelbo Path");
    const hive::Value* config = key->Find("Kelbo Config File");
    ASSERT_TRUE(program != nullptr && config != nullptr) << "round " << round << ":\n" << text;
    // The text ends at its first null, or runs to the end of the data if there is none. The
    // expected partner is worked out from it: "/opt/kelbo 7-2/kelbo1.exe" must stand beside
    // "/opt/kelbo 7-2/kelbo1.cfg".
    const Text path = program->data.substr(0, program->data.find('\0'));
    ASSERT_EQ(config->data, Sz(MakeConfigFileName(path))) << "round " << round << ":\n" << text;
  }
}

}  // namespace
}  // namespace kelbo
