#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelbo::stats {

// A map kept as one sorted list: the few weapons of a player's tables cost one block together
// instead of a tree node each, and a long demo keeps thousands of such tables until its reports
// are written. Reads like std::map: in key order, find/at/count/operator[].
template <class Key, class Value>
class FlatMap final {
 public:
  using value_type = std::pair<Key, Value>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }
  void shrink_to_fit() { items_.shrink_to_fit(); }

  iterator find(const Key& key) {
    const iterator at = LowerBound(key);
    return at != items_.end() && !std::less<Key>()(key, at->first) ? at : items_.end();
  }
  const_iterator find(const Key& key) const {
    const const_iterator at = LowerBound(key);
    return at != items_.end() && !std::less<Key>()(key, at->first) ? at : items_.end();
  }
  std::size_t count(const Key& key) const { return find(key) == end() ? 0 : 1; }

  Value& operator[](const Key& key) {
    const iterator at = LowerBound(key);
    if (at != items_.end() && !std::less<Key>()(key, at->first)) return at->second;
    return items_.emplace(at, key, Value())->second;
  }
  Value& at(const Key& key) {
    const iterator it = find(key);
    if (it == end()) throw std::out_of_range("no such key");
    return it->second;
  }
  const Value& at(const Key& key) const {
    const const_iterator it = find(key);
    if (it == end()) throw std::out_of_range("no such key");
    return it->second;
  }

  bool operator==(const FlatMap& other) const = default;

 private:
  iterator LowerBound(const Key& key) {
    return std::lower_bound(items_.begin(), items_.end(), key, Before);
  }
  const_iterator LowerBound(const Key& key) const {
    return std::lower_bound(items_.begin(), items_.end(), key, Before);
  }
  static bool Before(const value_type& item, const Key& key) {
    return std::less<Key>()(item.first, key);
  }

  std::vector<value_type> items_;
};

}  // namespace kelbo::stats
