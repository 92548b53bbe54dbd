#pragma once

#include "common/Text.h"

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelbo {

// Raised by the registry accessor; its message is what the user sees.
class ERegistryException final : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The current user's part of the registry, for one operation at a time: created at
// HKEY_CURRENT_USER with no key open, destroyed at the operation's end, which closes the key.
// Windows: the Win32 registry. Elsewhere: the per-user hive file.
class RegistryAccessor final {
 public:
  RegistryAccessor();
  ~RegistryAccessor();
  RegistryAccessor(const RegistryAccessor&) = delete;
  RegistryAccessor& operator=(const RegistryAccessor&) = delete;

  // Opens the key (relative to HKEY_CURRENT_USER) for full access, creating it and any missing
  // keys on its path first when canCreate is set. False on any failure, whose reason the next
  // write reports. Without creation it raises when the store itself is unusable (a hive file
  // that cannot be parsed, is too large, is no file, or that other users may change), which the
  // user must hear about rather than be asked again and again to configure.
  bool OpenKey(const Text& key, bool canCreate);
  // Empty text for a missing or empty value; the data up to the first null for REG_SZ and
  // REG_EXPAND_SZ (unexpanded); raises for every other type with data.
  Text ReadString(const Text& name);
  // Stores a REG_SZ, replacing any value of that name; raises on failure or with no key open.
  // The message names the value, then, when known, where and why it failed.
  void WriteString(const Text& name, const Text& value);
  // Stores several REG_SZ values, in their order, as WriteString one after the other would,
  // and raises for the first one that was not stored. The hive file takes them all in one
  // replacement, so a crash leaves all of them or none; the Windows registry takes them one by
  // one.
  void WriteStrings(const std::vector<std::pair<Text, Text>>& values);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Whether the key (relative to HKEY_CURRENT_USER) is there at all, whatever the user may do with
// it: tells a missing key from one that exists but cannot be opened for full access. Raises as
// OpenKey does on an unparseable hive.
bool RegistryKeyExists(const Text& key);

// Where the current user's registry is kept, for messages.
Text RegistryLocation();

}  // namespace kelbo
