#pragma once

#include "Match.h"
#include "analyzer/demo/DemoEvents.h"

#include <cstdint>
#include <optional>

// What a server's recording alone tells of a player: their own stats (health, armour, items),
// sent to them in frames of their own.
namespace kelbo::stats {

// The item bits of the items stat that tell a pick-up.
inline constexpr std::uint32_t kItemGreenArmour = 0x2000;
inline constexpr std::uint32_t kItemYellowArmour = 0x4000;
inline constexpr std::uint32_t kItemRedArmour = 0x8000;
inline constexpr std::uint32_t kItemMegaHealth = 0x10000;
inline constexpr std::uint32_t kItemRing = 0x80000;
inline constexpr std::uint32_t kItemPentagram = 0x100000;
inline constexpr std::uint32_t kItemQuad = 0x400000;

// One player's own updates, read into the pick-ups they show. `instant` grows whenever the
// demo's clock moves: one frame's stats come at one instant, health before armour before items.
// `from` added into `into`, as when one player's sections are joined.
void AddOwn(OwnStats& into, const OwnStats& from);

class OwnStatsReader {
 public:
  void Take(const demo::OwnUpdate& update, std::uint64_t instant, OwnStats& stats);
  // The pick-up still waiting for its frame's items: counted now.
  void Settle(OwnStats& stats);

 private:
  void SetItems(std::uint32_t items, OwnStats& stats);
  void SetHealth(int health, std::uint64_t instant, OwnStats& stats);
  void SetArmour(int armour, std::uint64_t instant, OwnStats& stats);

  std::optional<int> health_, armour_;
  std::optional<std::uint32_t> items_;
  std::optional<std::uint64_t> respawnAt_;     // the instant health came back from 0 or less
  std::optional<std::uint64_t> armourRoseAt_;  // a rise whose colour the items tell
};

}  // namespace kelbo::stats
