/*
 * Checks path splitting and joining, the lookup of the temporary folder, and the staged writer
 * that puts a set of result files in place together or not at all. Path expectations are picked at
 * compile time, since separators and roots differ between Windows and POSIX. The staging tests
 * stage files with Add, commit or not, and then compare what the folder holds with what should
 * remain. Their inner braces matter: the listing is read only after the destructor of StagedFiles
 * has run.
 */
#include "analyzer/io/OutputFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelbo {
namespace {

namespace fs = std::filesystem;

struct PathCase {
  Text path, folder, stem;
};

TEST(Paths, FolderAndStem) {
#ifdef _WIN32
  // Both separators split a path here. The root keeps its backslash, because "C:" alone would mean
  // the current folder of that drive.
  const PathCase cases[] = {
      {"C:\\Demos\\duel1.dem", "C:\\Demos", "duel1"},
      {"C:\\duel1.dem", "C:\\", "duel1"},
      {"C:\\My Demos\\final 2.qwd", "C:\\My Demos", "final 2"},
      {"D:/mixed/x.y.dm2", "D:/mixed", "x.y"},
      {"plain.dem", "", "plain"},
  };
#else
  // Only the last slash and the last dot split: "rel/x.y.dm2" gives "rel" and "x.y". A leading dot
  // starts no extension, and a backslash is an ordinary character of the name.
  const PathCase cases[] = {
      {"/home/u/demos/duel1.dem", "/home/u/demos", "duel1"},
      {"/duel1.dem", "/", "duel1"},
      {"/home/u/x /a/y.dem", "/home/u/x /a", "y"},
      {"rel/x.y.dm2", "rel", "x.y"},
      {"plain.dem", "", "plain"},
      {"/d/.hidden", "/d", ".hidden"},
      {"/d/noext", "/d", "noext"},
      {"/d/back\\slash.dem", "/d", "back\\slash"},
  };
#endif
  for (const PathCase& c : cases) {
    EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(FileStem(c.path), c.stem) << c.path;
  }
}

TEST(Paths, Join) {
#ifdef _WIN32
  EXPECT_EQ(JoinPath("C:\\Temp", "x.html"), "C:\\Temp\\x.html");
  EXPECT_EQ(JoinPath("C:\\", "x.html"), "C:\\x.html");
#else
  EXPECT_EQ(JoinPath("/tmp", "x.html"), "/tmp/x.html");
  EXPECT_EQ(JoinPath("/", "x.html"), "/x.html");
#endif
  // An empty folder must add no separator, or a relative name would turn into one under the root.
  EXPECT_EQ(JoinPath("", "x.html"), "x.html");
}

#ifndef _WIN32
TEST(CommandLine, ArgumentsJoinedWithSingleBlanks) {
  char a0[] = "/opt/Kelbo";
  char a1[] = "Dravlon/kelbo1.exe";
  char a2[] = "/c:";
  char* argv[] = {a0, a1, a2, nullptr};
  EXPECT_EQ(RawCommandLine(3, argv), "/opt/Kelbo Dravlon/kelbo1.exe /c:");
  // The count bounds the reading, not the closing null: with 1, the later arguments are left out.
  EXPECT_EQ(RawCommandLine(1, argv), "/opt/Kelbo");
}

TEST(TempFolderTest, FollowsTmpdirWithoutTrailingSlash) {
  const char* old = std::getenv("TMPDIR");
  // Copied before the first setenv, which may invalidate the pointer from getenv. Afterwards that
  // pointer only tells whether the variable was set.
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
    // Clears what a run that ended before TearDown may have left under the same test name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<Text> Listing() const {
    std::vector<Text> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    // The directory iterator gives no fixed order, so the names are sorted before they are
    // compared.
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
  // The exact listing also shows that no staging file stays behind under another name.
  EXPECT_EQ(Listing(), (std::vector<Text>{"a.html", "a.log"}));
  EXPECT_EQ(Contents(dir_ / "a.html"), "<p>new</p>");
  EXPECT_EQ(Contents(dir_ / "a.log"), "line\n");
}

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
  // A file cannot be renamed onto a folder, so the commit must fail, and a.html must not remain
  // either.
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

TEST_F(StagedFilesTest, ExistenceProbes) {
  std::ofstream(dir_ / "f") << "x";
  EXPECT_TRUE(IsRegularFile(At("f")));
  EXPECT_TRUE(PathExists(At("f")));
  // A folder is where the two probes differ: it exists but is no regular file.
  EXPECT_FALSE(IsRegularFile(dir_.string()));
  EXPECT_TRUE(PathExists(dir_.string()));
  EXPECT_FALSE(PathExists(At("nothing")));
  EXPECT_FALSE(IsRegularFile(""));
}

}  // namespace
}  // namespace kelbo
