#pragma once

#include "common/Text.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

// The per-user hive file: HKEY_CURRENT_USER written down in the REGEDIT4 text form.
namespace kelbo::hive {

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

inline constexpr std::string_view kRootName = "HKEY_CURRENT_USER";

// One value: its type number and its raw data bytes, as the Win32 registry keeps them (a
// REG_SZ written by a program carries its terminating null).
struct Value final {
  Text name;
  std::uint32_t type = kRegSz;
  Text data;
  bool operator==(const Value&) const = default;
};

// Where each name sits in a vector, found through a hash of its case-folded letters: compact,
// so that searching a registry of many keys stays quick. The caller compares the names.
class NameIndex final {
 public:
  // The position among those hashed like `name` for which `matches(position)` holds, or `none`.
  template <class Matches>
  std::size_t Find(std::string_view name, std::size_t none, const Matches& matches) const {
    if (slots_.empty()) return none;
    const std::uint32_t hash = Hash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (slot.position == kEmpty) return none;
      if (slot.hash == hash && matches(slot.position)) return slot.position;
    }
  }
  void Add(std::string_view name, std::size_t position);
  bool Empty() const { return count_ == 0; }

 private:
  struct Slot {
    std::uint32_t hash;
    std::uint32_t position;
  };
  static constexpr std::uint32_t kEmpty = 0xffffffffu;
  static std::uint32_t Hash(std::string_view name);
  void Place(Slot slot);

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// One section of the file. `Path()` is relative to HKEY_CURRENT_USER, empty for the root.
// A key of many values finds them through an index on their case-folded names, so that it
// parses in time linear in its size; the few values of most keys are quicker to look through.
class Key final {
 public:
  explicit Key(std::string_view path) : path_(path) {}

  const Text& Path() const { return path_; }
  // In the order first written.
  const std::vector<Value>& Values() const { return values_; }
  const Value* Find(std::string_view name) const;
  // Replaces the data and type of a value of that name (keeping the name as first written), or
  // appends a new one.
  void Set(std::string_view name, std::uint32_t type, std::string_view data);

  bool operator==(const Key& other) const {
    return path_ == other.path_ && values_ == other.values_;
  }

 private:
  static constexpr std::size_t kIndexedFrom = 8;
  std::size_t Position(std::string_view name) const;

  Text path_;
  std::vector<Value> values_;
  // Empty until the key holds more than kIndexedFrom values.
  NameIndex index_;
};

class Hive final {
 public:
  // In the order first written.
  const std::vector<Key>& Keys() const { return keys_; }
  const Key* Find(std::string_view path) const;
  Key& FindOrAdd(std::string_view path);
  // A key exists when its own section or a section below it is present.
  bool Exists(std::string_view path) const;

  bool operator==(const Hive& other) const { return keys_ == other.keys_; }

 private:
  std::vector<Key> keys_;
  NameIndex index_;
};

// Names of keys and values compare as on Windows: letters without regard to case.
bool SameName(std::string_view a, std::string_view b);

// A key path made of non-empty names joined by backslashes.
bool IsValidKeyPath(std::string_view path);

// A name the text form can hold in quotes.
bool IsWritableName(std::string_view name);

class EHiveSyntax final : public std::runtime_error {
 public:
  EHiveSyntax(int line, const Text& reason);
  int Line() const { return line_; }

 private:
  int line_;
};

// Reads the text form; throws EHiveSyntax naming the first line it cannot take.
Hive ParseHive(std::string_view text);

// Writes the text form, which ParseHive reads back to an equal hive.
Text FormatHive(const Hive& hive);

}  // namespace kelbo::hive
