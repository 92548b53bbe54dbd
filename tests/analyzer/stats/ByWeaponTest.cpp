/*
 * Feeds the same additions to a ByWeapon table and a std::map and expects the same order, sums and
 * lookups from both, then checks changes through iteration, lookup through a const reference, and
 * comparison. The map serves as the reference, so no expected order is spelt out by hand.
 */
#include "analyzer/stats/ByWeapon.h"
#include "common/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace kelbo::stats {
namespace {

// The reports list weapons in the order the tree map gave them, bytes of the alternate font
// after plain ones: the table must read the same after the same additions.
TEST(ByWeapon, ReadsLikeTheTreeMapAfterTheSameAdditions) {
  const std::vector<Text> names = {"rocket launcher",  "axe",  "\xE1xe", "shotgun", "",
                                   "super shotgun",    "axe",  "Axe",    "\x7F",    "axe2",
                                   "grenade launcher", "\x80", "shotgun"};
  std::map<Text, int> tree;
  ByWeapon<int> table;
  int n = 0;
  for (const Text& name : names) {
    // The increment happens here, so this line must come before the table's. Repeated names add
    // up: "axe" is 2nd and 7th, giving 9.
    tree[name] += ++n;
    table[name] += n;
  }
  // Fatal on a mismatch, since the loop below steps through the tree by the table's length.
  ASSERT_EQ(table.size(), tree.size());
  auto t = tree.begin();
  for (const auto& [weapon, value] : table) {
    EXPECT_EQ(weapon, t->first);
    EXPECT_EQ(value, t->second);
    ++t;
  }
  // Two names present, then absent ones that sort in the middle, before "axe" and after
  // everything.
  for (const Text& name :
       {Text("axe"), Text("shotgun"), Text("nailgun"), Text("ax"), Text("\xFF")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(table.count(name), tree.count(name));
    const auto it = table.find(name);
    ASSERT_EQ(it == table.end(), tree.find(name) == tree.end());
    if (tree.count(name)) {
      EXPECT_EQ(it->first, name);
      EXPECT_EQ(it->second, tree.at(name));
      EXPECT_EQ(table.at(name), tree.at(name));
    } else {
      EXPECT_THROW((void)table.at(name), std::out_of_range);
    }
  }
}

TEST(ByWeapon, RowsChangeInPlaceAndCopiesCompareByContent) {
  ByWeapon<std::vector<int>> rows;
  rows["nailgun"].assign(3, 1);
  // The row stays writable through the const binding, so the assignment must reach the stored
  // vector.
  for (const auto& [weapon, row] : rows) row[1] = 5;
  const ByWeapon<std::vector<int>>& seen = rows;
  const auto it = seen.find("nailgun");
  ASSERT_TRUE(it != seen.end());
  const std::vector<int>* row = &it->second;
  EXPECT_EQ(*row, (std::vector<int>{1, 5, 1}));
  EXPECT_TRUE(seen.find("axe") == seen.end());

  ByWeapon<int> a, b;
  a["axe"] = 2;
  // Built at run time, so equality cannot rest on both keys sharing one address.
  b[Text("ax") + "e"] = 2;  // the same name made elsewhere
  EXPECT_TRUE(a == b);
  ++b["axe"];
  EXPECT_FALSE(a == b);
  b.clear();
  EXPECT_TRUE(b.empty());
}

}  // namespace
}  // namespace kelbo::stats
