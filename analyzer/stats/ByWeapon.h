#pragma once

#include "common/Text.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelbo::stats {

// The one copy of a weapon name that every table refers to. A game names a dozen weapons, and
// a long demo keeps thousands of tables until its reports are written.
const Text& KeptWeaponName(const Text& name);

// A player's table by weapon: one sorted list of (where the name is, value), not a tree node
// and a name per entry. Reads like std::map<Text, Value>: in name order, find/at/count/
// operator[]; an entry reads as a pair of references, so `const auto& [weapon, n]` and
// `it->second` work as they do on the map.
template <class Value>
class ByWeapon final {
  struct Entry {
    const Text* name;
    Value value;
    bool operator==(const Entry&) const = default;
  };

  template <bool Const>
  class Iterator final {
    using At = std::conditional_t<Const, const Entry*, Entry*>;

   public:
    using reference = std::pair<const Text&, std::conditional_t<Const, const Value&, Value&>>;
    using value_type = std::pair<Text, Value>;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;
    // What `it->second` reads through.
    struct Arrow {
      reference entry;
      const reference* operator->() const { return &entry; }
    };
    using pointer = Arrow;

    Iterator() = default;
    explicit Iterator(At at) : at_(at) {}
    operator Iterator<true>() const requires(!Const) { return Iterator<true>(at_); }
    reference operator*() const { return {*at_->name, at_->value}; }
    Arrow operator->() const { return {**this}; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const Iterator&) const = default;

   private:
    At at_ = nullptr;
  };

 public:
  using iterator = Iterator<false>;
  using const_iterator = Iterator<true>;

  iterator begin() { return iterator(entries_.data()); }
  iterator end() { return iterator(entries_.data() + entries_.size()); }
  const_iterator begin() const { return const_iterator(entries_.data()); }
  const_iterator end() const { return const_iterator(entries_.data() + entries_.size()); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  void shrink_to_fit() { entries_.shrink_to_fit(); }

  iterator find(const Text& name) {
    const auto at = Place(entries_, name);
    return Found(at, name) ? iterator(&*at) : end();
  }
  const_iterator find(const Text& name) const {
    const auto at = Place(entries_, name);
    return Found(at, name) ? const_iterator(&*at) : end();
  }
  std::size_t count(const Text& name) const { return find(name) == end() ? 0 : 1; }

  Value& operator[](const Text& name) {
    const auto at = Place(entries_, name);
    if (Found(at, name)) return at->value;
    return entries_.insert(at, Entry{&KeptWeaponName(name), Value()})->value;
  }
  Value& at(const Text& name) { return const_cast<Value&>(std::as_const(*this).at(name)); }
  const Value& at(const Text& name) const {
    const const_iterator it = find(name);
    if (it == end()) throw std::out_of_range("no such weapon in the table");
    return it->second;
  }

  // Names are kept once, so the same name is the same place.
  bool operator==(const ByWeapon&) const = default;

 private:
  template <class Entries>
  static auto Place(Entries& entries, const Text& name) {
    return std::lower_bound(entries.begin(), entries.end(), name,
                            [](const Entry& e, const Text& n) { return *e.name < n; });
  }
  template <class At>
  bool Found(At at, const Text& name) const {
    return at != entries_.end() && *at->name == name;
  }

  std::vector<Entry> entries_;
};

}  // namespace kelbo::stats
