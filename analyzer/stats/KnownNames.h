#pragma once

#include "common/Text.h"

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelbo::stats {

// The names a death message or a flag line can hold right now, kept as the players come and
// go, so a line is read against them without going through them all: a name at a place of the
// line is found by the few lengths the names have, longest first.
class KnownNames final {
 public:
  KnownNames() = default;
  explicit KnownNames(const std::vector<Text>& names) {
    for (const Text& n : names) Add(n);
  }

  // A name may be held more than once (two slots of one name); each Add wants its Remove.
  void Add(const Text& name) {
    if (name.empty()) return;
    if (++count_[name] != 1) return;
    ++lengths_[name.size()];
    if (name.back() == '\n') ++breaking_;
  }
  void Remove(const Text& name) {
    const auto it = count_.find(name);
    if (it == count_.end()) return;
    if (--it->second == 0) {
      count_.erase(it);
      const auto length = lengths_.find(name.size());
      if (--length->second == 0) lengths_.erase(length);
      if (name.back() == '\n') --breaking_;
    }
  }
  void Clear() {
    count_.clear();
    lengths_.clear();
    breaking_ = 0;
  }

  bool Has(std::string_view name) const { return count_.find(name) != count_.end(); }
  // Whether a name ends in a line break (the demo then breaks the lines that hold it).
  bool AnyEndsInABreak() const { return breaking_ > 0; }

  // Calls `visit` with each known name that `line` holds from `at` on, longest first, until it
  // returns true; says whether one did.
  template <class Visit>
  bool AnyAt(std::string_view line, std::size_t at, Visit&& visit) const {
    if (at > line.size()) return false;
    for (const auto& [length, names] : lengths_) {
      if (length > line.size() - at) continue;
      const auto it = count_.find(line.substr(at, length));
      if (it != count_.end() && visit(it->first)) return true;
    }
    return false;
  }

  // The lengths the names have, longest first.
  template <class Visit>
  void ForEachLength(Visit&& visit) const {
    for (const auto& [length, names] : lengths_) visit(length);
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<Text, int, Hash, std::equal_to<>> count_;
  std::map<std::size_t, int, std::greater<>> lengths_;  // names of each length
  int breaking_ = 0;                                    // names that end in a line break
};

}  // namespace kelbo::stats
