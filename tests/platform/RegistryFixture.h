#pragma once

#include "common/Text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace kelbo::testing {

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

// A value as the registry holds it: type number and raw bytes.
struct RawValue {
  Text name;
  std::uint32_t type = kRegSz;
  Text data;
};

// Text as a program stores it: with its terminating null.
inline Text Sz(const Text& text) { return text + '\0'; }

// Each test starts with an empty "Software\Kelbo Dravlon" and leaves none behind. Contents are
// put in place behind the accessor's back: as hive text on POSIX, through the Win32 API on
// Windows.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates the key with exactly these values.
  void Store(const Text& key, const std::vector<RawValue>& values);
  // What the key holds now, read behind the accessor's back; nothing when the value is absent.
  std::optional<RawValue> Stored(const Text& key, const Text& name);

  // Runs `body` while the user may read the store but not write it, the key in place;
  // gives body's complaint, or empty text when it had none.
  Text RunWithoutWriteAccess(const std::function<Text()>& body);
};

#ifndef _WIN32
// The settings folder the accessor uses during the current test.
Text TestSettingsFolder();
// The hive file the accessor uses during the current test.
Text TestHiveFile();
// Puts exactly this text in the hive file.
void WriteHiveText(const Text& text);
Text ReadHiveText();
// Runs `body` in a child process as a user other than root (when the test runs as root, for
// whom file modes stop nothing), owning the test's files; gives body's complaint. `prepare`
// runs first, once that user owns the files but while the child still has root's rights (to
// give a file to yet another user); its complaint stops the child before `body`.
inline constexpr uid_t kOrdinaryUser = 65534;
Text RunAsOrdinaryUser(const std::function<Text()>& body,
                       const std::function<Text()>& prepare = {});
#endif

}  // namespace kelbo::testing
