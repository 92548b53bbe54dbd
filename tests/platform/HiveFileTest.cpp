// The hive file as a file: where it lives, its modes, its refusal to overwrite what it cannot
// read, and its behaviour under killed and racing writers.
#include "platform/Hive.h"
#include "platform/Registry.h"
#include "tests/platform/RegistryFixture.h"
#include "tests/support/TestName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelbo {
namespace {

using testing::kRegSz;
using testing::ReadHiveText;
using testing::RunAsOrdinaryUser;
using testing::Sz;
using testing::TestHiveFile;
using testing::WriteHiveText;

constexpr const char* kKey = "Software\\Kelbo Dravlon";

class HiveFileTest : public testing::RegistryTest {};

// Follows links, as stat does. The mask keeps the set-id and sticky bits along with the
// permissions, so a stray one fails the comparison too.
mode_t ModeOf(const Text& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST_F(HiveFileTest, CreatesAPrivateFolderAndFile) {
  const char* root = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(root, nullptr);
  // A settings folder that does not exist yet is made too.
  setenv("XDG_CONFIG_HOME", (Text(root) + "/not/yet").c_str(), 1);
  // With the mask cleared, the modes checked below are the ones asked for at creation. A mask such
  // as 077 would make a file created with 0666 look private.
  const mode_t saved = umask(0);
  {
    RegistryAccessor r;
    EXPECT_TRUE(r.OpenKey(kKey, true));
    r.WriteString("Kelbo Path", "p");
  }
  umask(saved);
  const Text folder = Text(root) + "/not/yet/kelbo-dravlon";
  EXPECT_EQ(RegistryLocation(), folder + "/HKEY_CURRENT_USER.reg");
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(folder + "/HKEY_CURRENT_USER.reg"), 0600u);
  setenv("XDG_CONFIG_HOME", root, 1);
}

// One setting of XDG_CONFIG_HOME and the folder in which the hive's own folder must then appear.
struct PlaceCase {
  const char* xdg;  // nullptr: unset
  Text expected;    // relative to HOME
};

// A null pointer must not be streamed as text, so the unset case gets a word of its own.
void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)");
}

class HivePlaceTest : public HiveFileTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(HivePlaceTest, FollowsTheDesktopSettingsFolder) {
  const Text root = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const Text savedHome = home ? home : "";
  // HOME is moved inside the test's folder too, so the cases that fall back to it do not touch the
  // real home.
  setenv("HOME", (root + "/home").c_str(), 1);
  if (GetParam().xdg) {
    // Absolute ones are placed inside the test's folder; others are taken as they are.
    const Text xdg = GetParam().xdg;
    setenv("XDG_CONFIG_HOME", (!xdg.empty() && xdg[0] == '/' ? root + xdg : xdg).c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  // For "/xdg" this is the test's folder, then "/xdg/kelbo-dravlon/HKEY_CURRENT_USER.reg". For
  // "rel/dir" the middle part is "/home/.config" instead.
  const Text expected = root + GetParam().expected + "/kelbo-dravlon/HKEY_CURRENT_USER.reg";
  EXPECT_EQ(RegistryLocation(), expected);
  {
    RegistryAccessor r;
    // Opening with creation makes the file, so the check below proves that the reported location
    // is also the one used.
    EXPECT_TRUE(r.OpenKey(kKey, true));
  }
  EXPECT_EQ(access(expected.c_str(), R_OK), 0) << expected;
  setenv("HOME", savedHome.c_str(), 1);
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
}

// Only an absolute path is followed. Unset, empty and relative values give the same place under
// HOME.
INSTANTIATE_TEST_SUITE_P(Environments, HivePlaceTest,
                         ::testing::Values(PlaceCase{"/xdg", "/xdg"},
                                           PlaceCase{nullptr, "/home/.config"},
                                           PlaceCase{"", "/home/.config"},
                                           PlaceCase{"rel/dir", "/home/.config"}));

TEST_F(HiveFileTest, AFileItCannotParseIsReportedWithItsLineAndNeverOverwritten) {
  const Text broken =
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelbo Dravlon]\n\"Kelbo Path\"=oops\n";
  WriteHiveText(broken);
  // The operation has to throw, and the message has to name both the file and the line. A plain
  // return is recorded as a failure.
  const auto expectSyntaxError = [](const std::function<void()>& operation) {
    try {
      operation();
      ADD_FAILURE() << "no error";
    } catch (const ERegistryException& e) {
      const Text message = e.what();
      EXPECT_NE(message.find(TestHiveFile()), Text::npos) << message;
      EXPECT_NE(message.find("line 4"), Text::npos) << message;
    }
  };
  expectSyntaxError([] { RegistryAccessor().OpenKey(kKey, false); });
  // Storing reports it at the write that fails, after the value's name.
  expectSyntaxError([] {
    RegistryAccessor r;
    // Opening with creation answers false here instead of throwing, unlike the open without
    // creation above. The syntax error then surfaces at the write.
    EXPECT_FALSE(r.OpenKey("Software\\New", true));
    r.WriteString("Kelbo Path", "x");
  });
  expectSyntaxError([] { RegistryKeyExists(kKey); });
  EXPECT_EQ(ReadHiveText(), broken);

  // Spoilt while a key is open: neither reading nor writing replaces it.
  WriteHiveText("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Kelbo Dravlon]\n");
  // The accessor opens a good file, which is then spoilt behind its back. Both calls must notice,
  // so neither may work from what was read at opening.
  RegistryAccessor r;
  ASSERT_TRUE(r.OpenKey(kKey, false));
  WriteHiveText(broken);
  expectSyntaxError([&r] { r.WriteString("Kelbo Path", "x"); });
  expectSyntaxError([&r] { r.ReadString("Kelbo Path"); });
  EXPECT_EQ(ReadHiveText(), broken);
}

// A folder takes the file's place after the key is opened. Reading it fails whatever the user's
// rights are, so the test also holds for root.
TEST_F(HiveFileTest, AHiveThatCannotBeReadFailsTheRead) {
  Store(kKey, {{"Kelbo Path", kRegSz, Sz("p")}});
  RegistryAccessor r;
  ASSERT_TRUE(r.OpenKey(kKey, false));
  ASSERT_EQ(unlink(TestHiveFile().c_str()), 0);
  ASSERT_EQ(mkdir(TestHiveFile().c_str(), 0700), 0);
  try {
    r.ReadString("Kelbo Path");
    ADD_FAILURE() << "no error";
  } catch (const ERegistryException& e) {
    // The whole message is compared: the value's name, then the file, then the system's reason.
    EXPECT_EQ(Text(e.what()),
              "Failed to get data for 'Kelbo Path': " + TestHiveFile() + ": Is a directory");
  }
  ASSERT_EQ(rmdir(TestHiveFile().c_str()), 0);
}

// Permission bits do not hold root back, so the attempts run as an ordinary user. Problems are
// gathered in a text and returned, and the expectation is made on that text outside.
TEST_F(HiveFileTest, AReadOnlyFileOrFolderMeansNoFullAccess) {
  Store(kKey, {{"Kelbo Path", kRegSz, Sz("p")}});
  const Text before = ReadHiveText();
  const Text file = TestHiveFile();
  const Text folder = file.substr(0, file.rfind('/'));
  struct Lock {
    Text path;
    mode_t mode;
  };
  // The cases are a file that can only be read, a file that cannot even be read, and a folder in
  // which no new file can be made. The last leaves the file's own mode alone, yet writing must
  // still be refused.
  for (const Lock& lock : {Lock{file, 0400}, Lock{file, 0000}, Lock{folder, 0500}}) {
    SCOPED_TRACE(lock.path);
    const Text complaint = RunAsOrdinaryUser([&]() -> Text {
      if (chmod(lock.path.c_str(), lock.mode) != 0) return "chmod failed";
      Text problems;
      RegistryAccessor r;
      if (r.OpenKey(kKey, false)) problems += "opened without creation; ";
      if (r.OpenKey(kKey, true)) problems += "opened with creation; ";
      if (r.OpenKey("Software\\Other", true)) problems += "created another key; ";
      // The key must be reported as present in the 0000 case as well, where its file cannot be
      // read.
      if (!RegistryKeyExists(kKey)) problems += "key not seen; ";
      try {
        r.WriteString("Kelbo Path", "q");
        problems += "wrote; ";
      } catch (const ERegistryException&) {
      }
      return problems;
    });
    // Access is given back before the file is read again below, and before the next case sets its
    // own mode.
    chmod(lock.path.c_str(), lock.path == file ? 0600 : 0700);
    EXPECT_EQ(complaint, "");
    EXPECT_EQ(ReadHiveText(), before);
  }
  // The same user with write access gets in: the refusal above came from the modes.
  EXPECT_EQ(RunAsOrdinaryUser([]() -> Text {
              RegistryAccessor r;
              return r.OpenKey(kKey, false) ? "" : "refused";
            }),
            "");
}

// Waits for a child and tells whether it ended normally with status 0.
bool EndedWell(pid_t child) {
  int status = 0;
  // The exit status means something only after a normal end, so WIFEXITED is asked first.
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Twelve writers in turn are killed at random moments. After each one the hive must still parse
// and hold its counter, whichever step of a write was cut short.
TEST_F(HiveFileTest, AWriterKilledMidWriteLeavesAWholeFile) {
  Store(kKey, {});
  const Text filler(3000, 'f');
  std::mt19937 random(12345);
  for (int round = 0; round < 12; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no end of its own. The child leaves by SIGKILL or, when the key is refused,
      // by _exit, which skips the exit handlers inherited from the test program.
      for (int i = 0;; ++i) {
        RegistryAccessor r;
        if (!r.OpenKey(kKey, false)) _exit(2);
        // Names repeat after 40 rounds of the loop, so the filler stops growing at about 40 times
        // 3000 characters, while every write still has a sizeable file to replace.
        r.WriteString("Filler " + std::to_string(i % 40), filler);
        r.WriteString("Counter", std::to_string(i));
      }
    }
    // Let it get going, then kill it at a point of its loop nobody chose.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The counter is written after the filler, so in the first round its presence means one full
    // pass is done. Later rounds find it left by earlier ones and do not wait. The deadline keeps
    // a stuck writer from hanging the test.
    while (ReadHiveText().find("\"Counter\"") == Text::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Adds 0 to 19999 microseconds, just under 20 milliseconds. The seed is fixed, but scheduling
    // still varies where the kill lands.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // A child that ended by itself, through a refused key or an uncaught exception, has another
    // status and fails the round.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself in round " << round;

    const Text text = ReadHiveText();
    hive::Hive h;
    ASSERT_NO_THROW(h = hive::ParseHive(text)) << "round " << round << ":\n" << text.substr(0, 400);
    const hive::Key* k = h.Find(kKey);
    ASSERT_NE(k, nullptr);
    ASSERT_NE(k->Find("Counter"), nullptr) << "round " << round;
  }
  // The dead writers' lock is gone with them.
  RegistryAccessor r;
  ASSERT_TRUE(r.OpenKey(kKey, false));
  r.WriteString("After", "done");
  EXPECT_EQ(r.ReadString("After"), "done");
  // Nor do their half-written temporary files stay behind.
  const Text folder = TestHiveFile().substr(0, TestHiveFile().rfind('/'));
  std::vector<Text> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // The lock file itself stays for good; only the lock held on it ends with its process.
  EXPECT_EQ(names, (std::vector<Text>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

// Four processes write 25 values each into one key. Were two of them to read the same old hive and
// both replace it, the later one would drop the other's value, and the count at the end would show
// it.
TEST_F(HiveFileTest, WritersAtTheSameTimeLoseNoWrite) {
  Store(kKey, {});
  constexpr int kWriters = 4;
  constexpr int kWritesEach = 25;
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The read below ends only when no process holds the write end open. A child that kept its
      // own copy would wait forever.
      close(gate[1]);
      char c;
      // All start together when the gate closes.
      while (read(gate[0], &c, 1) > 0) {
      }
      try {
        for (int i = 0; i < kWritesEach; ++i) {
          // A new accessor for each write repeats the opening too, so the processes also race
          // there.
          RegistryAccessor r;
          if (!r.OpenKey(kKey, false)) _exit(2);
          r.WriteString("W" + std::to_string(w) + "-" + std::to_string(i), std::to_string(i * w));
        }
      } catch (...) {
        // The child must not unwind into the test runner it was copied from. Status 2 means a
        // refused key, 3 an exception.
        _exit(3);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  close(gate[0]);
  // Closing the parent's write end opens the gate, once the children have closed theirs.
  close(gate[1]);
  // The children must be finished before the values are read back.
  for (pid_t child : children) EXPECT_TRUE(EndedWell(child));

  RegistryAccessor r;
  ASSERT_TRUE(r.OpenKey(kKey, false));
  int missing = 0;
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kWritesEach; ++i) {
      const Text name = "W" + std::to_string(w) + "-" + std::to_string(i);
      // Writer 2's value 5 is "W2-5" and holds "10". A lost value reads as empty text, which
      // differs even from the "0" that writer 0 stores.
      if (r.ReadString(name) != std::to_string(i * w)) ++missing;
    }
  }
  EXPECT_EQ(missing, 0);
}

// Sorted, because a folder is listed in no fixed order.
std::vector<Text> NamesIn(const Text& folder) {
  std::vector<Text> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A leftover has "kelbo-new-" and six letters or digits after the hive's name. The user's files
// miss that narrowly: no such word, three characters, an underscore among six, or seven
// characters. A looser pattern would delete one of them.
TEST_F(HiveFileTest, TheCleanUpRemovesOnlyWhatAWriterLeft) {
  Store(kKey, {{"Kelbo Path", kRegSz, Sz("p")}});
  const Text folder = testing::TestSettingsFolder();
  // The user's own files, some in shapes close to the writer's temporary names.
  const std::vector<Text> users = {"HKEY_CURRENT_USER.reg.backup",
                                   "HKEY_CURRENT_USER.reg.Q1w2E3",
                                   "HKEY_CURRENT_USER.reg.kelbo-new-Ab1",
                                   "HKEY_CURRENT_USER.reg.kelbo-new-Ab_12c",
                                   "HKEY_CURRENT_USER.reg.kelbo-new-Ab12cde",
                                   "notes.txt"};
  for (const Text& name : users) {
    std::ofstream(folder + "/" + name) << "mine: " << name;
  }
  // What a writer killed before its rename leaves.
  std::ofstream(folder + "/HKEY_CURRENT_USER.reg.kelbo-new-Q1w2E3") << "half a hive";
  {
    // No clean-up is asked for by name; opening the key and storing a value has to bring it about.
    RegistryAccessor r;
    ASSERT_TRUE(r.OpenKey(kKey, false));
    r.WriteString("Kelbo Path", "q");
  }
  std::vector<Text> expected = users;
  expected.push_back("HKEY_CURRENT_USER.reg");
  expected.push_back("HKEY_CURRENT_USER.reg.lock");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(NamesIn(folder), expected);
  // The names alone would not show a file that was emptied or overwritten, so the contents are
  // compared too.
  for (const Text& name : users) {
    std::ifstream in(folder + "/" + name);
    std::ostringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "mine: " + name);
  }
}

struct LinkCase {
  const char* label;
  // What the hive's name points to: relative to the settings folder, or absolute within the
  // test's folder, which holds a folder "dotfiles".
  Text link;
  // When not empty, the link points to "<target>.hop", which points here.
  Text hop;
  // The file at the end, relative to the test's folder.
  Text target;
  // When false, the link leads nowhere at first, and the write has to create the file at its far
  // end.
  bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.label; }

class HiveLinkTest : public HiveFileTest, public ::testing::WithParamInterface<LinkCase> {};

// A hive kept elsewhere behind a link is read through it and replaced where it lies, in its
// own folder; the link stays a link.
TEST_P(HiveLinkTest, ReadsAndWritesThroughTheLink) {
  const LinkCase& c = GetParam();
  const Text folder = testing::TestSettingsFolder();
  const Text root = folder.substr(0, folder.rfind('/'));
  const Text dotfiles = root + "/dotfiles";
  // The settings folder is made by hand, since the link must be in it before the first accessor
  // looks for the hive.
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dotfiles.c_str(), 0700), 0);
  const Text target = root + "/" + c.target;
  if (c.targetExists) {
    std::ofstream(target) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelbo Dravlon]\n"
                             "\"Kelbo Path\"=\"old\"\n\"Other\"=\"kept\"\n";
  }
  // An absolute link is made to point inside the test's folder.
  const Text link = c.link[0] == '/' ? root + c.link : c.link;
  // A relative link is resolved from the folder it lies in. "../dotfiles/kelbo.reg" therefore goes
  // up from the settings folder to its neighbour.
  ASSERT_EQ(symlink(link.c_str(), TestHiveFile().c_str()), 0);
  if (!c.hop.empty()) {
    // The second link lies beside the target, so "kelbo.reg" is enough: the hive's name leads to
    // "kelbo.reg.hop", and that to "kelbo.reg".
    ASSERT_EQ(symlink(c.hop.c_str(), (target + ".hop").c_str()), 0);
  }
  struct stat before {};
  const bool had = stat(target.c_str(), &before) == 0;
  {
    RegistryAccessor r;
    ASSERT_TRUE(r.OpenKey(kKey, true));
    // Through a dangling link the key is created, and a value it does not have reads as empty
    // text.
    EXPECT_EQ(r.ReadString("Kelbo Path"), c.targetExists ? "old" : "");
    // "Other" is not mentioned here, so it must survive the replacement; it is checked further
    // down.
    r.WriteStrings({{"Kelbo Config File", "new.cfg"}, {"Kelbo Path", "new.exe"}});
  }
  struct stat name {};
  // lstat looks at the link itself, where stat would report the file behind it.
  ASSERT_EQ(lstat(TestHiveFile().c_str(), &name), 0);
  EXPECT_TRUE(S_ISLNK(name.st_mode));
  struct stat after {};
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  EXPECT_TRUE(S_ISREG(after.st_mode));
  // The existing target was made by a plain stream with whatever mode the umask left, so 0600
  // comes from the replacement.
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  // Replaced by a rename, not rewritten in place.
  if (had) {
    // Writing in place would keep the inode number. The new file exists beside the old one before
    // the rename, so it has another.
    EXPECT_NE(after.st_ino, before.st_ino);
  }
  RegistryAccessor r;
  ASSERT_TRUE(r.OpenKey(kKey, false));
  EXPECT_EQ(r.ReadString("Kelbo Path"), "new.exe");
  EXPECT_EQ(r.ReadString("Kelbo Config File"), "new.cfg");
  EXPECT_EQ(r.ReadString("Other"), c.targetExists ? "kept" : "");
  // Nothing left over where the replacement was made.
  std::vector<Text> inDotfiles = NamesIn(dotfiles);
  std::erase_if(inDotfiles, [](const Text& n) { return n.ends_with(".hop"); });
  // Only the target may remain, so neither a temporary file nor a lock file may lie in the link's
  // destination folder.
  EXPECT_EQ(inDotfiles, std::vector<Text>{target.substr(target.rfind('/') + 1)});
}

INSTANTIATE_TEST_SUITE_P(
    Links, HiveLinkTest,
    ::testing::Values(LinkCase{"relative", "../dotfiles/kelbo.reg", "", "dotfiles/kelbo.reg", true},
                      LinkCase{"absolute", "/dotfiles/kelbo.reg", "", "dotfiles/kelbo.reg", true},
                      LinkCase{"to a file not there yet", "../dotfiles/kelbo.reg", "",
                               "dotfiles/kelbo.reg", false},
                      LinkCase{"through a second link", "../dotfiles/kelbo.reg.hop", "kelbo.reg",
                               "dotfiles/kelbo.reg", true}),
    [](const auto& info) { return kelbo::testing::TestName(info.param.label); });

}  // namespace
}  // namespace kelbo
