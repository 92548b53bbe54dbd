#include "ByWeapon.h"

#include <mutex>
#include <set>

namespace kelbo::stats {

const Text& KeptWeaponName(const Text& name) {
  // A set's elements never move, so the tables' references stay good as it grows.
  static std::mutex guard;
  static std::set<Text> kept;
  const std::lock_guard<std::mutex> lock(guard);
  return *kept.insert(name).first;
}

}  // namespace kelbo::stats
