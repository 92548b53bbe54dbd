#include "analyzer/stats/KnownNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelbo::stats {
namespace {

// The names a line holds at a place, as they are visited.
std::vector<Text> At(const KnownNames& names, const Text& line, std::size_t at) {
  std::vector<Text> seen;
  names.AnyAt(line, at, [&seen](const Text& name) {
    seen.push_back(name);
    return false;
  });
  return seen;
}

TEST(KnownNames, ANameAtAPlaceIsFoundLongestFirst) {
  const KnownNames names({"Ranger", "Ranger Two", "a", "Bob", ""});
  EXPECT_EQ(At(names, "Ranger Two was nailed by a", 0),
            (std::vector<Text>{"Ranger Two", "Ranger"}));
  EXPECT_EQ(At(names, "x Bob", 2), (std::vector<Text>{"Bob"}));
  EXPECT_EQ(At(names, "Bo", 0), (std::vector<Text>{}));   // shorter than the name
  EXPECT_EQ(At(names, "Bob", 9), (std::vector<Text>{}));  // past the end
  EXPECT_FALSE(names.Has(""));
  // The visit that says yes ends the search.
  int visits = 0;
  EXPECT_TRUE(names.AnyAt(Text("Ranger Two"), 0, [&visits](const Text&) { return ++visits; }));
  EXPECT_EQ(visits, 1);
}

// Two slots of one name: the name stays known until both have gone; a line break ends a name.
TEST(KnownNames, ANameHeldTwiceGoesWithItsLastHolder) {
  KnownNames names;
  names.Add("Ranger");
  names.Add("Ranger");
  names.Add("Broken\n");
  EXPECT_TRUE(names.AnyEndsInABreak());
  names.Remove("Ranger");
  EXPECT_TRUE(names.Has("Ranger"));
  names.Remove("Ranger");
  EXPECT_FALSE(names.Has("Ranger"));
  EXPECT_EQ(At(names, "Ranger", 0), (std::vector<Text>{}));
  names.Remove("Broken\n");
  EXPECT_FALSE(names.AnyEndsInABreak());
  names.Remove("Never held");  // no harm
  names.Add("Bob");
  names.Clear();
  EXPECT_FALSE(names.Has("Bob"));
}

}  // namespace
}  // namespace kelbo::stats
