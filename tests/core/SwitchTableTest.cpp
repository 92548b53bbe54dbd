#include "common/Switches.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace kelbo {
namespace {

// The composer, the grammar, the captions and the help all walk this table, so a switch left
// out or listed twice would drop or double a token everywhere at once.
TEST(SwitchTable, HoldsEverySwitchOnce) {
  std::map<int, int> seen;
  for (const SwitchWords& words : kSwitchTable) ++seen[Number(words.control)];
  for (int n = 1; n <= kSwitchCount; ++n) EXPECT_EQ(seen[n], 1) << "CheckBox" << n;
}

TEST(SwitchTable, WordsOfFindsTheSwitchsOwnEntry) {
  for (int n = 1; n <= kSwitchCount; ++n) EXPECT_EQ(WordsOf(SwitchAt(n)).control, SwitchAt(n));
}

// Tokens open with " /" and differ; kinds have no token but a letter, follow a token that
// carries letters, and differ within it. Only a token that carries letters may be closed.
TEST(SwitchTable, TokensAndLettersHaveTheirShapes) {
  std::set<std::string> tokens;
  const SwitchWords* group = nullptr;
  std::set<char> letters;
  for (const SwitchWords& words : kSwitchTable) {
    const std::string token = words.token;
    if (words.shape == TokenShape::Kind) {
      ASSERT_NE(group, nullptr) << words.caption << " follows no token with letters";
      EXPECT_EQ(token, "") << words.caption;
      EXPECT_NE(words.letter, 0) << words.caption;
      EXPECT_TRUE(letters.insert(words.letter).second) << words.caption;
      continue;
    }
    group = words.shape == TokenShape::Kinds ? &words : nullptr;
    letters.clear();
    EXPECT_EQ(token.substr(0, 2), " /") << words.caption;
    EXPECT_GT(token.size(), 2u) << words.caption;
    EXPECT_TRUE(tokens.insert(token).second) << token << " twice";
    EXPECT_EQ(words.letter, 0) << token;
    if (words.shape != TokenShape::Kinds) {
      EXPECT_EQ(words.close, 0) << token;
    }
    EXPECT_NE(std::string(words.caption), "") << token;
    EXPECT_NE(std::string(words.help), "") << token;
  }
}

// The grammar reads at most this many characters after /b and /t, and the help shows them.
TEST(SwitchTable, ValuesHaveTheirLengths) {
  EXPECT_EQ(MostValueChars(WordsOf(Switch::CheckBox3)), 1u);
  EXPECT_EQ(MostValueChars(WordsOf(Switch::CheckBox11)), 2u);
}

struct KindsCase {
  Switch group;
  std::string letters;
  std::string captions;
};

TEST(SwitchTable, KindsOfGivesTheLettersInTheirOrder) {
  const KindsCase cases[] = {
      {Switch::CheckBox10, "ich", "Kelbo|Console|HTML|"},
      {Switch::CheckBox15, "kt", "Ways+Kills|Kills/Time|"},
  };
  for (const KindsCase& c : cases) {
    std::string captions;
    for (const SwitchWords& kind : KindsOf(c.group)) captions += std::string(kind.caption) + "|";
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(KindLetters(c.group), c.letters);
  }
  EXPECT_TRUE(KindsOf(Switch::CheckBox3).empty());
  EXPECT_TRUE(KindsOf(Switch::CheckBox20).empty());  // the last entry
}

}  // namespace
}  // namespace kelbo
