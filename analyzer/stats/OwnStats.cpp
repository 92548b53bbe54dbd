#include "OwnStats.h"

namespace kelbo::stats {
namespace {

constexpr int kMegaHealthRotsFrom = 100;

}  // namespace

void AddOwn(OwnStats& into, const OwnStats& from) {
  into.known = into.known || from.known;
  into.powerups.quad += from.powerups.quad;
  into.powerups.pentagram += from.powerups.pentagram;
  into.powerups.ring += from.powerups.ring;
  into.armours.green += from.armours.green;
  into.armours.yellow += from.armours.yellow;
  into.armours.red += from.armours.red;
  into.megaHealths += from.megaHealths;
  into.damageTaken += from.damageTaken;
}

void OwnStatsReader::Take(const demo::OwnUpdate& update, std::uint64_t instant, OwnStats& stats) {
  stats.known = true;
  // A later frame: the armour's colour is what the items were left at.
  if (armourRoseAt_ && *armourRoseAt_ != instant) Settle(stats);
  // The damage messages hold less than the stats show (15% on a league duel): the stats count.
  if (update.kind == demo::OwnKind::Damage) return;
  switch (update.stat) {
    case demo::kStatHealth:
      SetHealth(update.value, instant, stats);
      break;
    case demo::kStatArmour:
      SetArmour(update.value, instant, stats);
      break;
    case demo::kStatItems:
      SetItems(static_cast<std::uint32_t>(update.value), stats);
      Settle(stats);
      break;
    default:
      break;
  }
}

void OwnStatsReader::SetHealth(int health, std::uint64_t instant, OwnStats& stats) {
  if (health_ && *health_ <= 0 && health > 0) {
    respawnAt_ = instant;
  } else if (health_ && *health_ > 0 && health < *health_) {
    // A mega health's rot takes one a second above 100; a dead body's losses are no one's.
    const bool rot = *health_ > kMegaHealthRotsFrom && *health_ - health == 1;
    if (!rot) stats.damageTaken += *health_ - health;
  }
  health_ = health;
}

void OwnStatsReader::SetArmour(int armour, std::uint64_t instant, OwnStats& stats) {
  // A respawn sets the armour to 0: only a pick-up raises it, also one in the respawn's frame.
  if (armour_ && armour > *armour_) armourRoseAt_ = instant;
  if (armour_ && armour < *armour_ && respawnAt_ != instant) stats.damageTaken += *armour_ - armour;
  armour_ = armour;
}

void OwnStatsReader::SetItems(std::uint32_t items, OwnStats& stats) {
  if (items_) {
    const std::uint32_t taken = items & ~*items_;
    stats.powerups.quad += (taken & kItemQuad) != 0;
    stats.powerups.pentagram += (taken & kItemPentagram) != 0;
    stats.powerups.ring += (taken & kItemRing) != 0;
    // The bit stays while the health above 100 rots away; a respawn clears it.
    stats.megaHealths += (taken & kItemMegaHealth) != 0;
  }
  items_ = items;
}

void OwnStatsReader::Settle(OwnStats& stats) {
  if (!armourRoseAt_) return;
  armourRoseAt_.reset();
  const std::uint32_t items = items_.value_or(0);
  if (items & kItemRedArmour) {
    ++stats.armours.red;
  } else if (items & kItemYellowArmour) {
    ++stats.armours.yellow;
  } else if (items & kItemGreenArmour) {
    ++stats.armours.green;
  }
}

}  // namespace kelbo::stats
