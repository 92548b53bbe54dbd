// A player's own stats read into pick-ups, on update sequences of the shape a server's
// recording sends: one frame's stats at one instant, armour before items.
#include "analyzer/stats/OwnStats.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelbo::stats {
namespace {

constexpr std::int32_t kStart = 0x1101;  // shotgun, axe and shells: a fresh spawn's items

// Steps that share an instant stand for one frame, so a row spells out both the order of updates
// within a frame and where the next frame begins.
struct Step {
  std::uint64_t instant;
  int stat;  // -1: a damage message, `value` by armour and `blood` by health (not counted)
  std::int32_t value;
  int blood = 0;
};

struct Case {
  const char* what;
  std::vector<Step> steps;
  OwnStats want;
};

// Each call starts a fresh reader, because the last armour, health and items have to carry over
// from one Take to the next. A reader left from another row would see this row's opening values as
// changes.
OwnStats Read(const std::vector<Step>& steps) {
  OwnStatsReader reader;
  OwnStats stats;
  for (const Step& s : steps) {
    demo::OwnUpdate u;
    // The other branch sets no kind, so a plain stat step rests on the kind a new OwnUpdate starts
    // with.
    if (s.stat < 0) {
      u.kind = demo::OwnKind::Damage;
      u.armour = s.value;
      u.blood = s.blood;
    } else {
      u.stat = s.stat;
      u.value = s.value;
    }
    reader.Take(u, s.instant, stats);
  }
  // Settle comes once, after the last Take: the row that ends on armour 150 has no items update
  // behind it, yet its yellow armour must be in the counts when this returns.
  reader.Settle(stats);
  return stats;
}

// Takes its numbers in the order of the column heads above kCases and reads n[0] to n[7]
// unchecked, so a row needs all eight. It also sets known, so even the row that expects no counts
// requires the reader to have set it.
OwnStats Want(std::vector<int> n) {
  OwnStats w;
  w.known = true;
  w.powerups.quad = n[0];
  w.powerups.pentagram = n[1];
  w.powerups.ring = n[2];
  w.armours.green = n[3];
  w.armours.yellow = n[4];
  w.armours.red = n[5];
  w.megaHealths = n[6];
  w.damageTaken = n[7];
  return w;
}

constexpr int A = demo::kStatArmour;
constexpr int I = demo::kStatItems;
constexpr int H = demo::kStatHealth;
constexpr std::int32_t G = static_cast<std::int32_t>(kItemGreenArmour);
constexpr std::int32_t Y = static_cast<std::int32_t>(kItemYellowArmour);
constexpr std::int32_t R = static_cast<std::int32_t>(kItemRedArmour);
constexpr std::int32_t M = static_cast<std::int32_t>(kItemMegaHealth);
constexpr std::int32_t Q = static_cast<std::int32_t>(kItemQuad);

//                                         quad pent ring  ga ya ra  mh damage
const Case kCases[] = {
    {"armours by the colour the frame's items give",
     {{1, A, 0},
      {1, I, kStart},
      {2, A, 100},
      {2, I, kStart | G},
      {3, A, 150},
      {3, I, kStart | Y},
      {4, A, 200},
      {4, I, kStart | R}},
     Want({0, 0, 0, 1, 1, 1, 0, 0})},
    {"the same colour again sends no items: the colour stays",
     {{1, A, 0},
      {1, I, kStart},
      {2, A, 100},
      {2, I, kStart | G},
      {3, A, 40},
      {4, A, 100},
      {5, H, 90}},
     Want({0, 0, 0, 2, 0, 0, 0, 60})},
    {"a rise still waiting for its frame's items at the end",
     {{1, A, 0}, {1, I, kStart | Y}, {2, A, 150}},
     Want({0, 0, 0, 0, 1, 0, 0, 0})},
    {"a respawn drops armour and items and is no pick-up",
     {{1, H, 100},
      {1, A, 200},
      {1, I, kStart | R | M | Q},
      {2, H, -20},
      {3, H, 100},
      {3, A, 0},
      {3, I, kStart}},
     Want({0, 0, 0, 0, 0, 0, 0, 120})},
    {"a pick-up in the respawn's own frame counts",
     {{1, H, -5}, {1, A, 0}, {1, I, kStart | R}, {2, H, 100}, {2, A, 100}, {2, I, kStart | G}},
     Want({0, 0, 0, 1, 0, 0, 0, 0})},
    {"powerups and the mega health by the bits newly set",
     {{1, I, kStart},
      {2, I, kStart | Q},
      {3, I, kStart | Q | M},
      {4, I, kStart | M},
      {5, I, kStart | static_cast<std::int32_t>(kItemPentagram | kItemRing)},
      {6, I, kStart | Q}},
     Want({2, 1, 1, 0, 0, 0, 1, 0})},
    {"what the demo shows first is no pick-up",
     {{1, A, 200}, {1, I, kStart | R | Q | M}, {2, H, 250}},
     Want({0, 0, 0, 0, 0, 0, 0, 0})},
    {"damage: what armour and health lose, the killing blow whole; no rot, no dead body's",
     {{1, H, 100},
      {1, A, 100},
      {2, H, 80},
      {2, A, 70},
      {3, H, 150},
      {4, H, 149},
      {5, H, 148},
      {6, H, 100},
      {7, H, -30},
      {8, H, -60},
      {9, -1, 200, 200}},
     Want({0, 0, 0, 0, 0, 0, 0, 228})},
};

// The checks are EXPECT, not ASSERT, so one run lists each field that is off, labelled with its
// row.
void ExpectSame(const OwnStats& got, const OwnStats& w, const char* what) {
  EXPECT_EQ(got.powerups.quad, w.powerups.quad) << what;
  EXPECT_EQ(got.powerups.pentagram, w.powerups.pentagram) << what;
  EXPECT_EQ(got.powerups.ring, w.powerups.ring) << what;
  EXPECT_EQ(got.armours.green, w.armours.green) << what;
  EXPECT_EQ(got.armours.yellow, w.armours.yellow) << what;
  EXPECT_EQ(got.armours.red, w.armours.red) << what;
  EXPECT_EQ(got.megaHealths, w.megaHealths) << what;
  EXPECT_EQ(got.damageTaken, w.damageTaken) << what;
  EXPECT_EQ(got.known, w.known) << what;
}

// In the damage row, 228 is 20 health and 30 armour at instant 2, 48 at instant 6 and 130 at
// instant 7, where health goes from 100 to -30. The single points at 4 and 5, the fall from -30 to
// -60 and the damage message add nothing. In the powerups row the quad counts twice because its
// bit is gone at instant 4 and set again at 6.
TEST(OwnStats, PickUpsFromTheStatsAndTheDamageMessages) {
  for (const Case& c : kCases) ExpectSame(Read(c.steps), c.want, c.what);
}

// Joined sections add up, field by field.
TEST(OwnStats, AddedAcrossSections) {
  OwnStats a = Want({1, 0, 2, 3, 0, 1, 4, 100});
  // The sum goes into the first argument. Most fields are zero on one side, so overwriting instead
  // of adding would show.
  AddOwn(a, Want({0, 1, 0, 1, 2, 0, 1, 50}));
  ExpectSame(a, Want({1, 1, 2, 4, 2, 1, 5, 150}), "added");
}

}  // namespace
}  // namespace kelbo::stats
