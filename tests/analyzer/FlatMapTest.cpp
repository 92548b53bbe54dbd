#include "analyzer/stats/FlatMap.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace kelbo::stats {
namespace {

// The reports list weapons in the order the tree map gave them, bytes of the alternate font
// after plain ones: the flat map must read the same after the same additions.
TEST(FlatMap, ReadsLikeTheTreeMapAfterTheSameAdditions) {
  const std::vector<Text> keys = {"rocket launcher",  "axe",  "\xE1xe", "shotgun", "",
                                  "super shotgun",    "axe",  "Axe",    "\x7F",    "axe2",
                                  "grenade launcher", "\x80", "shotgun"};
  std::map<Text, int> tree;
  FlatMap<Text, int> flat;
  int n = 0;
  for (const Text& k : keys) {
    tree[k] += ++n;
    flat[k] += n;
  }
  ASSERT_EQ(flat.size(), tree.size());
  auto t = tree.begin();
  for (const auto& [key, value] : flat) {
    EXPECT_EQ(key, t->first);
    EXPECT_EQ(value, t->second);
    ++t;
  }
  for (const Text& k : {Text("axe"), Text("shotgun"), Text("nailgun"), Text("ax"), Text("\xFF")}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(flat.count(k), tree.count(k));
    EXPECT_EQ(flat.find(k) == flat.end(), tree.find(k) == tree.end());
    if (tree.count(k)) {
      EXPECT_EQ(flat.at(k), tree.at(k));
    } else {
      EXPECT_THROW((void)flat.at(k), std::out_of_range);
    }
  }
  FlatMap<Text, std::vector<int>> rows;
  rows["nailgun"].assign(3, 1);
  EXPECT_EQ(rows.at("nailgun"), (std::vector<int>{1, 1, 1}));
  EXPECT_TRUE(rows.find("axe") == rows.end());
  FlatMap<Text, int> copy = flat;
  EXPECT_TRUE(copy == flat);
  ++copy["axe"];
  EXPECT_FALSE(copy == flat);
  copy.clear();
  EXPECT_TRUE(copy.empty());
}

}  // namespace
}  // namespace kelbo::stats
