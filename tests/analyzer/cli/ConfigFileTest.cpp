/*
 * Checks how configuration text becomes an AnalyzerConfig and how a named file is found, bounded
 * and read. Text cases go straight to cli::ParseConfig under the name k.cfg, which the expected
 * error messages quote. File cases go through Load, which hands probes of the real file system to
 * cli::LoadConfig, in a folder made anew for each test. Two outcomes are kept apart: an unknown
 * name or theme leaves a note and reading goes on, while a malformed line throws ConfigError.
 */
#include "analyzer/cli/ConfigFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <tuple>

namespace kelbo {
namespace {

TEST(ParseConfig, ReadsTitleSkipsCommentsAndNotesUnknownNames) {
  const cli::AnalyzerConfig c = cli::ParseConfig(
      "# comment\n\n ; another\n  title =  Spring Cup  \r\ncolour = red\nempty=\n", "k.cfg");
  EXPECT_EQ(c.source, cli::AnalyzerConfig::Source::Read);
  EXPECT_EQ(c.title, "Spring Cup");
  EXPECT_EQ(c.notes, (std::vector<Text>{"line 5: unknown setting \"colour\" ignored",
                                        "line 6: unknown setting \"empty\" ignored"}));
}

TEST(ParseConfig, ThemeTakesAutoLightOrDarkAndNotesAnythingElse) {
  // Contents, expected theme, expected number of notes. A refused value leaves what was set before
  // it: purple after dark keeps dark, while Dark, refused for its capital, leaves the default
  // auto.
  const std::tuple<Text, Text, std::size_t> cases[] = {
      {"theme = dark\n", "dark", 0}, {"theme = light\n", "light", 0},
      {"theme=auto\n", "auto", 0},   {"theme = dark\ntheme = purple\n", "dark", 1},
      {"theme = Dark\n", "auto", 1},
  };
  for (const auto& [contents, theme, notes] : cases) {
    const cli::AnalyzerConfig c = cli::ParseConfig(contents, "k.cfg");
    EXPECT_EQ(c.theme, theme) << contents;
    EXPECT_EQ(c.notes.size(), notes) << contents;
  }
}

// A title with no value, or only blanks, never clears one: the default stays, or the Cup of an
// earlier line.
TEST(ParseConfig, AnEmptyTitleKeepsTheDefaultHeading) {
  const std::tuple<Text, Text> cases[] = {
      {"title =\n", cli::AnalyzerConfig{}.title},
      {"title =    \n", cli::AnalyzerConfig{}.title},
      {"title = Cup\ntitle =\n", "Cup"},
      {"title = Cup\n", "Cup"},
  };
  for (const auto& [contents, title] : cases) {
    EXPECT_EQ(cli::ParseConfig(contents, "k.cfg").title, title) << contents;
  }
}

TEST(ParseConfig, EmptyFileKeepsTheDefaults) {
  const cli::AnalyzerConfig c = cli::ParseConfig("", "k.cfg");
  EXPECT_EQ(c.title, cli::AnalyzerConfig{}.title);
  EXPECT_TRUE(c.notes.empty());
}

// Each file of `cases` is refused with its message.
template <std::size_t N>
void ExpectErrors(const std::pair<Text, Text> (&cases)[N]) {
  for (const auto& [contents, message] : cases) {
    try {
      cli::ParseConfig(contents, "k.cfg");
      // Reached only when ParseConfig returns; without it a malformed file that was accepted would
      // pass unnoticed. It does not throw, so the remaining cases still run.
      ADD_FAILURE() << contents;
    } catch (const cli::ConfigError& e) {
      EXPECT_EQ(Text(e.what()), message);
    }
  }
}

TEST(ParseConfig, MalformedLinesNameTheirNumber) {
  const std::pair<Text, Text> cases[] = {
      {"title = a\njust words\n", "k.cfg, line 2: expected name = value"},
      {"= value\n", "k.cfg, line 1: the name is missing"},
  };
  ExpectErrors(cases);
}

// The file read with probes of the real file system, as the program hands them in.
cli::AnalyzerConfig Load(const Text& path) {
  const auto exists = [](const Text& p) {
    std::error_code error;
    // With an error code the probe answers false where the file system fails, instead of throwing.
    return !p.empty() && std::filesystem::exists(p, error);
  };
  const auto isFile = [](const Text& p) {
    std::error_code error;
    // A folder passes the first probe and fails this one, which tells it apart from a missing
    // file.
    return !p.empty() && std::filesystem::is_regular_file(p, error);
  };
  return cli::LoadConfig(path, exists, isFile);
}

class LoadConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps tests out of each other's folders; the seed alone may repeat between
    // runs.
    dir_ = std::filesystem::temp_directory_path() /
           ("kelbo-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run stopped before TearDown can leave a folder of this name, and MissingFileMeansDefaults
    // relies on an empty one. Removing a folder that is not there is no error.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(LoadConfigTest, EmptyPathMeansNoneNamed) {
  EXPECT_EQ(Load("").source, cli::AnalyzerConfig::Source::NotNamed);
}

TEST_F(LoadConfigTest, MissingFileMeansDefaults) {
  const Text path = (dir_ / "kelbo1.cfg").string();
  const cli::AnalyzerConfig c = Load(path);
  EXPECT_EQ(c.source, cli::AnalyzerConfig::Source::Missing);
  EXPECT_EQ(c.path, path);
  EXPECT_EQ(c.title, cli::AnalyzerConfig{}.title);
}

TEST_F(LoadConfigTest, ExistingFileIsRead) {
  const Text path = (dir_ / "my config.cfg").string();
  // The temporary stream closes at the end of the statement, so the text is on disk before Load.
  std::ofstream(path) << "title = Finals\n";
  const cli::AnalyzerConfig c = Load(path);
  EXPECT_EQ(c.source, cli::AnalyzerConfig::Source::Read);
  EXPECT_EQ(c.title, "Finals");
}

TEST_F(LoadConfigTest, AFolderIsRefused) { EXPECT_THROW(Load(dir_.string()), cli::ConfigError); }

// A file up to the bound is read whole; one byte more is refused by name, and so is a file of
// a gigabyte (a hole on disk, so it costs no space), which is never read past the bound.
TEST_F(LoadConfigTest, AFileLargerThanTheBoundIsRefused) {
  const Text first = "title = Long\n";
  struct Size {
    const char* name;
    std::uintmax_t bytes;
    bool read;
  };
  const Size sizes[] = {
      {"at the bound", cli::kMaxConfigBytes, true},
      {"one byte past it", cli::kMaxConfigBytes + 1, false},
      {"a gigabyte", std::uintmax_t{1} << 30, false},
  };
  for (const Size& size : sizes) {
    const Text path = (dir_ / (Text(size.name) + ".cfg")).string();
    {
      // Binary mode keeps each newline one byte on Windows too, so the sizes come out exact. The
      // enclosing block closes the stream before the file is resized and measured.
      std::ofstream out(path, std::ios::binary);
      out << first;
      // Comment lines, so that the file reads well up to its end when it is read.
      if (size.bytes <= cli::kMaxConfigBytes + 1) {
        // The title line takes 13 bytes and the last newline one, so the filler is the size less
        // 14.
        const std::size_t rest = static_cast<std::size_t>(size.bytes) - first.size() - 1;
        out << Text(rest, '#') << '\n';
      }
    }
    // Only the title line has been written to this file; the resize extends it to the full size.
    if (size.bytes > cli::kMaxConfigBytes + 1) std::filesystem::resize_file(path, size.bytes);
    ASSERT_EQ(std::filesystem::file_size(path), size.bytes) << size.name;
    if (size.read) {
      EXPECT_EQ(Load(path).title, "Long") << size.name;
      continue;
    }
    try {
      Load(path);
      ADD_FAILURE() << size.name << " was read";
    } catch (const cli::ConfigError& e) {
      EXPECT_NE(Text(e.what()).find("too large for a configuration file"), Text::npos)
          << size.name << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace kelbo

namespace kelbo {
namespace {

TEST(ParseConfig, JsonAndAliases) {
  const cli::AnalyzerConfig c = cli::ParseConfig(
      "json = yes\nalias = Old Name => New Name\nalias=a=>b\nalias = x => y => z\n", "k.cfg");
  EXPECT_TRUE(c.json);
  // Repeated aliases add up in file order, and each is cut at its first arrow: x => y => z renames
  // x to "y => z".
  EXPECT_EQ(c.aliases, (std::vector<cli::AnalyzerConfig::Alias>{
                           {"Old Name", "New Name"}, {"a", "b"}, {"x", "y => z"}}));
  EXPECT_FALSE(cli::ParseConfig("json = no\n", "k.cfg").json);
  EXPECT_FALSE(cli::ParseConfig("", "k.cfg").json);
}

// What a bad kill text on line 1 is told.
Text KillTextError(const Text& why) {
  return "k.cfg, line 1: " + why +
         " (kill text = WORDS {victim} WORDS {killer} WORDS : WEAPON, the names in either order "
         "and the weapon optional)";
}

TEST(ParseConfig, MalformedJsonAliasAndKillTextLinesAreErrors) {
  // An empty kill text is an error, unlike an empty title. With {killr} the misspelt name is
  // reported, not the missing {killer}.
  const std::pair<Text, Text> cases[] = {
      {"kill text = {victim} was shredded\n", KillTextError("it needs both {victim} and {killer}")},
      {"kill text = {victim} by {killer} and {killer}\n",
       KillTextError("{victim} and {killer} come once each")},
      {"kill text = {victim}{killer}\n", KillTextError("the two names need words between them")},
      {"kill text = {victim} fell to {killr}\n",
       KillTextError("{killr} is neither {victim} nor {killer}")},
      {"kill text = {victim} by {killer} : \n", KillTextError("no weapon after \" : \"")},
      {"kill text =\n", KillTextError("it needs both {victim} and {killer}")},
      {"json = maybe\n", "k.cfg, line 1: json takes yes or no, not \"maybe\""},
      {"\nalias = Old Name\n", "k.cfg, line 2: expected alias = OLD NAME => NAME"},
      {"alias = => New\n", "k.cfg, line 1: expected alias = OLD NAME => NAME"},
      {"alias = Old =>\n", "k.cfg, line 1: expected alias = OLD NAME => NAME"},
  };
  ExpectErrors(cases);
}

using KillText = cli::AnalyzerConfig::KillText;

TEST(ParseConfig, KillTextsCutAtTheirNamesWithAnOptionalWeapon) {
  const cli::AnalyzerConfig c = cli::ParseConfig(
      "kill text = {victim} foi metralhado por {killer}\n"
      "kill text = {killer} : {victim} got {} sliced : katana\n"
      "kill text = Ouch! {victim} met {killer}'s chainsaw :  chainsaw \n",
      "k.cfg");
  // Text before the first name, between the names and after the second, then whether the victim
  // comes first, then the weapon. In the second line the " : " between the names stays text; only
  // the one after both starts the weapon.
  EXPECT_EQ(c.killTexts, (std::vector<KillText>{
                             {"", " foi metralhado por ", "", true, ""},
                             {"", " : ", " got {} sliced", false, "katana"},
                             {"Ouch! ", " met ", "'s chainsaw", true, "chainsaw"},
                         }));
}

// However a kill text is shaped, reading it takes time in proportion to its length.
TEST(ParseConfig, AKillTextOfManyBracesReadsWhole) {
  Text value = "{victim} x {killer}";
  // None of these braces closes. Searching for the end anew from each would pass over about
  // 250,000 characters on average, 100,000 times.
  for (int i = 0; i < 100000; ++i) value += "{aaaa";
  const cli::AnalyzerConfig c = cli::ParseConfig("kill text = " + value + "\n", "k.cfg");
  ASSERT_EQ(c.killTexts.size(), 1u);
  // Unclosed braces stay as plain text: 100,000 pieces of five characters.
  EXPECT_EQ(c.killTexts[0].tail.size(), 500000u);
}

}  // namespace
}  // namespace kelbo
