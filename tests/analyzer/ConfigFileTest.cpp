/*
 * Checks ParseConfig on texts held in memory and LoadConfig on paths, by the AnalyzerConfig they
 * return or the ConfigError they throw. The tests hold a line between two kinds of bad input: an
 * unknown setting or theme leaves a note and parsing goes on, while a malformed line, json value
 * or alias throws. The file name handed to ParseConfig comes back as the prefix of those error
 * messages. The LoadConfig tests work on disk, in a directory their fixture creates and removes.
 */
#include "analyzer/cli/ConfigFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

namespace kelbo {
namespace {

TEST(ParseConfig, ReadsTitleSkipsCommentsAndNotesUnknownNames) {
  const AnalyzerConfig c = ParseConfig(
      "# comment\n\n ; another\n  title =  Spring Cup  \r\ncolour = red\nempty=\n", "k.cfg");
  EXPECT_EQ(c.source, AnalyzerConfig::Source::Read);
  EXPECT_EQ(c.title, "Spring Cup");
  EXPECT_EQ(c.notes, (std::vector<Text>{"line 5: unknown setting \"colour\" ignored",
                                        "line 6: unknown setting \"empty\" ignored"}));
}

TEST(ParseConfig, ThemeTakesAutoLightOrDarkAndNotesAnythingElse) {
  // A refused theme leaves the value reached so far: dark then purple stays dark with one note.
  // Matching is by exact case, so Dark is refused and the default, auto, remains.
  const std::tuple<Text, Text, std::size_t> cases[] = {
      {"theme = dark\n", "dark", 0}, {"theme = light\n", "light", 0},
      {"theme=auto\n", "auto", 0},   {"theme = dark\ntheme = purple\n", "dark", 1},
      {"theme = Dark\n", "auto", 1},
  };
  for (const auto& [contents, theme, notes] : cases) {
    const AnalyzerConfig c = ParseConfig(contents, "k.cfg");
    EXPECT_EQ(c.theme, theme) << contents;
    EXPECT_EQ(c.notes.size(), notes) << contents;
  }
}

TEST(ParseConfig, AnEmptyTitleKeepsTheDefaultHeading) {
  // An empty title keeps an earlier one as well, so Cup survives the bare line after it.
  const std::tuple<Text, Text> cases[] = {
      {"title =\n", AnalyzerConfig{}.title},
      {"title =    \n", AnalyzerConfig{}.title},
      {"title = Cup\ntitle =\n", "Cup"},
      {"title = Cup\n", "Cup"},
  };
  for (const auto& [contents, title] : cases) {
    EXPECT_EQ(ParseConfig(contents, "k.cfg").title, title) << contents;
  }
}

TEST(ParseConfig, EmptyFileKeepsTheDefaults) {
  const AnalyzerConfig c = ParseConfig("", "k.cfg");
  EXPECT_EQ(c.title, AnalyzerConfig{}.title);
  EXPECT_TRUE(c.notes.empty());
}

TEST(ParseConfig, MalformedLinesNameTheirNumber) {
  const std::pair<Text, Text> cases[] = {
      {"title = a\njust words\n", "k.cfg, line 2: expected name = value"},
      {"= value\n", "k.cfg, line 1: the name is missing"},
  };
  for (const auto& [contents, message] : cases) {
    try {
      ParseConfig(contents, "k.cfg");
      // Reached only when nothing was thrown; without it a silently accepted line would pass.
      ADD_FAILURE() << contents;
    } catch (const ConfigError& e) {
      EXPECT_EQ(Text(e.what()), message);
    }
  }
}

class LoadConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kelbo-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left under the same name; a leftover kelbo1.cfg would
    // break the missing-file test.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(LoadConfigTest, EmptyPathMeansNoneNamed) {
  EXPECT_EQ(LoadConfig("").source, AnalyzerConfig::Source::NotNamed);
}

TEST_F(LoadConfigTest, MissingFileMeansDefaults) {
  const Text path = (dir_ / "kelbo1.cfg").string();
  const AnalyzerConfig c = LoadConfig(path);
  EXPECT_EQ(c.source, AnalyzerConfig::Source::Missing);
  EXPECT_EQ(c.path, path);
  EXPECT_EQ(c.title, AnalyzerConfig{}.title);
}

TEST_F(LoadConfigTest, ExistingFileIsRead) {
  const Text path = (dir_ / "my config.cfg").string();
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // LoadConfig opens it.
  std::ofstream(path) << "title = Finals\n";
  const AnalyzerConfig c = LoadConfig(path);
  EXPECT_EQ(c.source, AnalyzerConfig::Source::Read);
  EXPECT_EQ(c.title, "Finals");
}

TEST_F(LoadConfigTest, AFolderIsRefused) { EXPECT_THROW(LoadConfig(dir_.string()), ConfigError); }

}  // namespace
}  // namespace kelbo

namespace kelbo {
namespace {

TEST(ParseConfig, JsonAndAliases) {
  // An alias splits at its first arrow, so the third one maps x to "y => z".
  const AnalyzerConfig c = ParseConfig(
      "json = yes\nalias = Old Name => New Name\nalias=a=>b\nalias = x => y => z\n", "k.cfg");
  EXPECT_TRUE(c.json);
  EXPECT_EQ(c.aliases, (std::vector<AnalyzerConfig::Alias>{
                           {"Old Name", "New Name"}, {"a", "b"}, {"x", "y => z"}}));
  EXPECT_FALSE(ParseConfig("json = no\n", "k.cfg").json);
  EXPECT_FALSE(ParseConfig("", "k.cfg").json);
}

TEST(ParseConfig, MalformedJsonAndAliasLinesAreErrors) {
  // The leading newline in the second case shows that an empty line is counted in errors too.
  const std::pair<Text, Text> cases[] = {
      {"json = maybe\n", "k.cfg, line 1: json takes yes or no, not \"maybe\""},
      {"\nalias = Old Name\n", "k.cfg, line 2: expected alias = OLD NAME => NAME"},
      {"alias = => New\n", "k.cfg, line 1: expected alias = OLD NAME => NAME"},
      {"alias = Old =>\n", "k.cfg, line 1: expected alias = OLD NAME => NAME"},
  };
  for (const auto& [contents, message] : cases) {
    try {
      ParseConfig(contents, "k.cfg");
      ADD_FAILURE() << contents;
    } catch (const ConfigError& e) {
      EXPECT_EQ(Text(e.what()), message);
    }
  }
}

}  // namespace
}  // namespace kelbo
